// The forward renderer: draws every enabled camera in depth order, then hands the screen to
// the UI module (registered after it), and at the end of the frame takes requested
// screenshots and presents.
//
// Per camera: will-render handlers of the objects it sees (mirrors render their reflection
// here), then the sky or a clear, opaque meshes, then see-through meshes far to near.
// With no window (a headless run) render() and end_frame() do nothing at all.
//
// GL state left for the modules that draw after it (the UI): default framebuffer bound,
// viewport the whole window, depth test, blending and face culling off.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/forward_shader.h"
#include "engine/render/frame_target.h"
#include "engine/render/gl_util.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/shadow_map.h"
#include "engine/render/sky_shader.h"
#include "engine/render/texture.h"

namespace engine {

class Window;
class Camera;
class MeshRenderer;
class Light;
struct MeshData;

// A mode of the display: size in pixels and refresh rate.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int refresh_rate = 60;  // Hz
    bool operator==(const DisplayMode&) const = default;
};

// One entry of the quality table the settings pages index. The six levels come in three bands,
// each a renderer configuration (PipelineConfig::tier, or the pipeline asset an option panel
// switches to): 0-1 low (no shadows, no MSAA), 2-3 medium (sun shadows, 2x MSAA), 4-5 high
// (sharper shadows further out, 4x MSAA). The lower level of each band draws its band more
// cheaply: a shadow map half the size and one point or spot light fewer.
struct QualityLevel {
    const char* name;
    int band;    // PipelineConfig::tier
    bool lower;  // the cheaper level of its band
};

class Renderer : public EngineModule {
public:
    // nullptr window: headless, nothing is ever drawn and no GL call is made.
    explicit Renderer(Window* window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void attach(Services& s) override { s.renderer = this; }
    // Screen size in pixels: the window's drawable size, or the size a headless run pretends
    // to have (1280 x 720 unless set_resolution changed it).
    glm::ivec2 screen_size() const;
    // Back faces are drawn instead of front faces while set (a mirrored view flips winding).
    bool invert_culling = false;
    // View-volume culling of mesh renderers (benchmarks switch it off to see what it saves).
    bool frustum_culling = true;

    bool has_gl() const { return gl_ready_; }
    Window* window() const { return window_; }

    // Frame ---------------------------------------------------------------------------------
    void render(Engine& engine) override;
    void end_frame(Engine& engine) override;
    // Draws one camera now into its target, will-render handlers included.
    void render_camera(Camera& camera);

    // Screenshots -----------------------------------------------------------------------------
    // At the end of frame `frame` (1 = the first frame; a frame already past is taken at the
    // end of the current one) the screen is written to `file` as PNG.
    void request_screenshot(uint64_t frame, std::string file);
    size_t pending_screenshots() const { return screenshots_.size(); }
    // Screenshots that were asked for and not written (logged each): no window, the screen
    // not readable, the file not writable, or the run ended before their frame.
    int failed_screenshots() const { return failed_screenshots_; }
    // The run is over at `frame`: every screenshot still waiting fails.
    void abandon_screenshots(uint64_t frame);
    // The screen as drawn so far this frame, rows top to bottom; false without GL.
    bool read_pixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // Quality and screen settings ---------------------------------------------------------------
    static const std::vector<QualityLevel>& quality_levels();
    // `band`, the configuration of the level's band, as level `level` (clamped) draws it.
    static PipelineConfig level_config(int level, const PipelineConfig& band);
    int quality_level() const { return quality_level_; }
    // Clamped to the table. Switches to the level's configuration (its band's tier as the
    // level draws it); the expensive change, the level's anti-aliasing (multisampled buffers
    // are remade), only when asked for.
    void set_quality_level(int level, bool apply_expensive_changes = true);
    // The renderer configuration in force (a quality level's tier or an asset set by hand).
    const PipelineConfig& pipeline() const { return pipeline_; }
    // Shadows, shadow resolution, MSAA and pixel lights of `config`, from the next frame.
    void set_pipeline(const PipelineConfig& config);
    // Master texture limit: 0 full size, 1 half, 2 quarter, 3 eighth. Clamped to 0..3. Image
    // textures already on the GPU are re-uploaded at the new size when next drawn.
    int texture_limit() const { return texture_limit_; }
    void set_texture_limit(int limit);

    // Image textures ------------------------------------------------------------------------------
    // Where texture names are looked up (textures/ below it): the engine's content folder,
    // unless set here.
    void set_content_dir(std::string dir) {
        content_dir_ = std::move(dir);
        content_dir_set_ = true;
    }
    // The size the named texture has on the GPU at the current limit (uploading it now if
    // needed); (0, 0) without GL or when the image cannot be read.
    glm::ivec2 texture_size(const std::string& name);
    bool vsync() const;
    void set_vsync(bool on);
    // Vertical-sync count as the settings store it: 0 off, 1 or more on.
    int vsync_count() const { return vsync() ? 1 : 0; }
    void set_vsync_count(int count) { set_vsync(count > 0); }
    // Frames per second the app's loop paces to; -1 unlimited (vsync still applies).
    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps > 0 ? fps : -1; }
    // Scale of the 3D picture against the screen; the UI stays sharp. Clamped to 0.1..2.
    float render_scale() const { return render_scale_; }
    void set_render_scale(float scale);
    // Multisample anti-aliasing of the 3D picture: 0 (or 1) off, else samples per pixel,
    // drawn through a multisampled framebuffer. Clamped to 0..8; the driver may cap it.
    int anti_aliasing() const { return anti_aliasing_; }
    void set_anti_aliasing(int samples);
    int pixel_light_count() const { return pixel_light_count_; }
    void set_pixel_light_count(int count);
    // Common screen sizes that fit the desktop, small to large.
    std::vector<glm::ivec2> resolutions() const;
    int refresh_rate() const;
    // The display's modes as the system reports them, small to large (a system may report one
    // twice, e.g. once per pixel format), and the mode the desktop runs in now. A headless run
    // reports 640x480, 1280x720 and 1920x1080 at 60 Hz and the last as current, unless set.
    std::vector<DisplayMode> display_modes() const;
    DisplayMode current_display_mode() const;
    // What a headless run reports (tests of the resolution list).
    void set_display_modes(std::vector<DisplayMode> modes, DisplayMode current) {
        headless_modes_ = std::move(modes);
        headless_current_ = current;
    }
    // false (logged) for sizes outside 1..16384.
    bool set_resolution(int width, int height, bool fullscreen);
    bool fullscreen() const;
    void set_fullscreen(bool on);

    // Statistics of the last frame (tests, overlays).
    struct Stats {
        int cameras = 0;
        int draw_calls = 0;      // of the views; an instanced draw counts once
        int instances = 0;       // objects those draws drew
        int culled = 0;          // renderers left out by the view volumes, summed over cameras
        int tested = 0;          // bounding spheres tested: the rest were skipped by whole grid cells
        int shadow_casters = 0;  // drawn into the shadow map
        int shadow_draws = 0;    // the instanced draws that drew them
        int msaa_samples = 0;    // of the picture actually drawn
        bool graded = false;     // the colour-grading pass ran
    };
    const Stats& stats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
    };
    struct DrawItem {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 color;     // linear
        glm::vec3 emission;  // linear, times the intensity
        float distance;      // squared, from the eye
        bool transparent;
        // Drawing state: what a run of one instanced draw shares besides the mesh.
        GLenum front;
        int flags;  // ForwardShader::Flags
        GLuint texture, reflection;
        bool same_state(const DrawItem& o) const {
            return front == o.front && flags == o.flags && texture == o.texture && reflection == o.reflection;
        }
        bool state_less(const DrawItem& o) const {
            if (front != o.front) return front < o.front;
            if (flags != o.flags) return flags < o.flags;
            if (texture != o.texture) return texture < o.texture;
            return reflection < o.reflection;
        }
    };
    struct DrawList {
        std::vector<MeshRenderer*> visible;
        std::vector<DrawItem> items;
        std::vector<const Light*> lights;
    };
    struct GpuTexture {
        GLuint id = 0;
        int limit = -1;  // the limit it was uploaded at
        glm::ivec2 size{0};
        bool failed = false;  // unreadable: logged once, never tried again
        ImageData source;
    };
    static constexpr int kMaxNesting = 4;  // camera renders inside will-render handlers

    bool init_gl();
    void release_gl();
    // The GPU copy of what `r` draws as its part `part` (0 unless it draws a model).
    const GpuMesh* gpu_mesh(const MeshRenderer& r, size_t part);
    void upload(GpuMesh& g, const MeshData& data) const;
    static void free_mesh(GpuMesh& g);
    // Binds the camera's target and viewport; returns the target's size.
    glm::ivec2 bind_target(Camera& camera, glm::ivec4& viewport);
    void draw_sky(Camera& camera, const glm::mat4& view, const glm::mat4& proj);
    void collect_lights(DrawList& list, const glm::vec3& eye);
    void render_shadows();
    ColorGrade find_grade() const;
    void take_screenshots(uint64_t frame);
    void bound_frames_in_flight();
    const GpuTexture* texture(const std::string& name);

    Window* window_ = nullptr;
    bool gl_ready_ = false;

    ForwardShader forward_;
    GLuint instance_vbo_ = 0;  // the instances of the view being drawn
    size_t instance_capacity_ = 0;
    std::vector<ForwardInstance> instances_;
    SkyShader sky_;
    std::array<GpuMesh, 7> meshes_{};
    // Merged meshes, dropped once no renderer holds their data any more.
    // A deque: draw lists hold pointers to these while more are uploaded in the same frame.
    std::deque<std::pair<std::weak_ptr<const MeshData>, GpuMesh>> custom_meshes_;
    // Parts of models, by the address of their data (models are never freed).
    std::unordered_map<const MeshData*, std::pair<std::weak_ptr<const MeshData>, GpuMesh>> model_meshes_;
    std::unordered_map<std::string, GpuTexture> textures_;
    std::string content_dir_ = "content";
    bool content_dir_set_ = false;

    // The off-screen picture (render scale, MSAA, colour grading), put on the window at the end.
    FrameTarget frame_;
    bool offscreen_ = false;
    // Directional shadows of this frame.
    ShadowMap shadow_;
    std::vector<ShadowCaster> casters_;
    const Light* shadow_sun_ = nullptr;  // the light the map was drawn for; nullptr: no shadows
    glm::mat4 shadow_matrix_{1.0f};
    const Light* sun_ = nullptr;  // the sun of the light list being drawn (light 0)

    std::array<DrawList, kMaxNesting> lists_;
    ForwardLights lights_;
    int nesting_ = 0;
    std::vector<Camera*> cameras_;

    struct Screenshot {
        uint64_t frame;
        std::string file;
    };
    std::vector<Screenshot> screenshots_;
    // Fences of the last frames handed to the driver: at most this many are in flight.
    static constexpr size_t kFramesInFlight = 2;
    std::array<GLsync, kFramesInFlight> in_flight_{};
    size_t next_in_flight_ = 0;
    int failed_screenshots_ = 0;
    std::vector<uint8_t> pixels_, flipped_;

    PipelineConfig pipeline_;
    int quality_level_ = 3;
    int texture_limit_ = 0;
    int target_frame_rate_ = -1;
    float render_scale_ = 1.0f;
    int anti_aliasing_ = 0;
    int pixel_light_count_ = 6;
    bool headless_vsync_ = true;
    bool headless_fullscreen_ = false;
    glm::ivec2 headless_size_{1280, 720};
    std::vector<DisplayMode> headless_modes_{{640, 480, 60}, {1280, 720, 60}, {1920, 1080, 60}};
    DisplayMode headless_current_{1920, 1080, 60};
    Stats stats_;
};

// The screen size of the engine's renderer, or the 1280 x 720 a run without one pretends to have.
glm::ivec2 screen_size(const Engine& e);

}  // namespace engine
