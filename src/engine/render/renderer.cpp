#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/cull_grid.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_effect.h"
#include "engine/render/screenshot.h"
#include "engine/render/skybox.h"

namespace engine {

namespace {

// Pairs of levels share a band: 0-1 low, 2-3 medium, 4-5 high; the first of each pair is the
// cheaper one.
const std::vector<QualityLevel> kQualityLevels = {
    {"Very Low", 0, true}, {"Low", 0, false},      {"Medium", 1, true},
    {"High", 1, false},    {"Very High", 2, true}, {"Ultra", 2, false},
};

// Common window sizes offered in the resolution list; entries larger than the desktop are left out.
constexpr glm::ivec2 kCommonSizes[] = {
    {640, 480},  {800, 600},  {1024, 768},  {1280, 720},  {1280, 800},
    {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160},
};

// The largest width or height set_resolution takes; anything above it is refused, not clamped.
constexpr int kMaxScreenSize = 16384;

glm::vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}
// A plain power curve: 0.5 linear becomes about 0.73. The clamp also keeps negative input away
// from pow, which would return NaN for it. It is used for clear colours, which go to the target
// without passing through a shader.
float to_srgb(float linear) {
    return std::pow(std::clamp(linear, 0.0f, 1.0f), 1.0f / 2.2f);
}

// Turns a rectangle in fractions of the target into pixels. Both edges are rounded and the size is
// their difference, so neighbours share an edge without a gap or overlap: on a target 801 wide, 0
// to 0.5 gives pixels 0 to 401 and 0.5 to 1 starts at 401 with width 400. Parts outside the target
// are cut off, and the size is at least 1 x 1.
glm::ivec4 viewport_in(const glm::vec4& rect, glm::ivec2 size) {
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    const int px = static_cast<int>(std::lround(x0 * size.x)), py = static_cast<int>(std::lround(y0 * size.y));
    return {px, py, std::max(1, static_cast<int>(std::lround(x1 * size.x)) - px),
            std::max(1, static_cast<int>(std::lround(y1 * size.y)) - py)};
}

// The six planes of a view-projection matrix, each (n, d) with n pointing inside.
void frustum_planes(const glm::mat4& m, glm::vec4 (&planes)[6]) {
    // glm stores columns, so the transpose makes the matrix rows available as t[0] to t[3]. A
    // point is inside when -w <= x <= w, and likewise for y and z; each of these six comparisons
    // is one sum or difference of rows.
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // Dividing by the length of n makes dot(n, p) + d a true distance from the plane. A plane
    // without a direction is left alone to avoid dividing by zero.
    for (auto& p : planes) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
}

// Stable and allocation-free (std::stable_sort takes a heap buffer): for the short camera and
// light lists sorted every frame.
template <class T, class Less>
void insertion_sort(std::vector<T>& v, Less less) {
    // An element moves left past those it is strictly less than, so equal ones keep their order.
    // Less must therefore be a strict comparison: with <=, equal elements would change places.
    for (size_t i = 1; i < v.size(); ++i) {
        T x = v[i];
        size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// Counts the nesting level up for the life of the object. Being tied to scope, it counts down
// again on every way out of render_camera, so a later return added there cannot leave the level
// too high.
struct NestingGuard {
    int& depth;
    explicit NestingGuard(int& d) : depth(d) { ++depth; }
    ~NestingGuard() { --depth; }
};

}  // namespace

// --- life ------------------------------------------------------------------------------------

Renderer::Renderer(Window* window) : window_(window) {
    // Room is reserved up front so that the per-frame lists seldom need to allocate while drawing.
    for (auto& l : lists_) {
        l.visible.reserve(1024);
        l.items.reserve(1024);
        l.lights.reserve(64);
    }
    cameras_.reserve(32);
    instances_.reserve(1024);
    // Settings come before GL start-up and do not need it. Passing true takes the level's own
    // anti-aliasing; false would keep the value set before.
    set_quality_level(quality_level_, true);
    if (window_) gl_ready_ = init_gl();
}

Renderer::~Renderer() {
    release_gl();
}

glm::ivec2 Renderer::screen_size() const {
    return window_ ? window_->size() : headless_size_;
}

// For callers that hold just the engine: without a renderer the answer is a fixed 1280 x 720, so
// layout code still gets a usable size.
glm::ivec2 screen_size(const Engine& e) {
    const Renderer* r = e.renderer();
    return r ? r->screen_size() : glm::ivec2(1280, 720);
}

// The first step that fails is logged and ends start-up, which leaves the renderer unable to draw
// while the rest of it keeps working. The screenshot and texture queries check the same ready
// flag.
bool Renderer::init_gl() {
    if (!gl::has_context()) {
        log::error("renderer: no OpenGL context; nothing will be drawn");
        return false;
    }
    std::string error;
    if (!forward_.build(error)) {
        log::error("renderer: forward shader: " + error);
        return false;
    }
    if (!sky_.build(error)) {
        log::error("renderer: sky shader: " + error);
        return false;
    }
    if (!frame_.build(error)) {
        log::error("renderer: colour-grading shader: " + error);
        return false;
    }
    if (!shadow_.build(error)) {
        log::error("renderer: shadow shader: " + error);
        return false;
    }
    glGenBuffers(1, &instance_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // The capacity is counted in bytes, not instances. The buffer gets storage now because the
    // vertex arrays made in upload refer to it; its contents are filled by the draws.
    instance_capacity_ = 256 * sizeof(ForwardInstance);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A GL error during start-up also counts as failure.
    return gl::check_errors("renderer start-up");
}

void Renderer::release_gl() {
    // GL names can be deleted only while a context exists; without one there is nothing this
    // function may do.
    if (!gl::has_context()) return;
    for (GLsync& s : in_flight_) {
        if (s) glDeleteSync(s);
        // Handles are cleared as they are deleted, so a second call finds nothing left to free.
        s = nullptr;
    }
    for (auto& m : meshes_) free_mesh(m);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    instance_vbo_ = 0;
    for (auto& [data, m] : custom_meshes_) free_mesh(m);
    custom_meshes_.clear();
    for (auto& [data, m] : model_meshes_) free_mesh(m.second);
    model_meshes_.clear();
    for (auto& [name, t] : textures_) {
        // Names that failed to load are in the table too, with id 0.
        if (t.id) glDeleteTextures(1, &t.id);
    }
    textures_.clear();
    frame_.release();
    shadow_.release();
    forward_.reset();
    sky_.reset();
    gl_ready_ = false;
}

// --- meshes ----------------------------------------------------------------------------------

void Renderer::upload(GpuMesh& g, const MeshData& data) const {
    // Copies the mesh to new GPU buffers and records the whole attribute layout in a vertex array,
    // so a draw needs to bind just that and move the instance offset. It overwrites the names in
    // g, so a mesh already uploaded must go through free_mesh first.
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must be bound while g.vao is.
    // Unbinding it before the vertex array would leave the mesh without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The instance attributes read the shared instance buffer (never empty); each draw points
    // them at its own run.
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // Nine locations hold one instance: a 4x4 matrix takes four, the 3x3 normal matrix three, and
    // colour and emission one each. The divisor of 1 makes them advance once per instance instead
    // of once per vertex.
    for (GLuint a = 0; a < 9; ++a) {
        glEnableVertexAttribArray(ForwardInstance::kFirstLocation + a);
        glVertexAttribDivisor(ForwardInstance::kFirstLocation + a, 1);
    }
    ForwardInstance::set_attributes(0);
    glBindVertexArray(0);
    g.index_count = static_cast<GLsizei>(data.indices.size());
}

void Renderer::free_mesh(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    // Back to zero names, which the caches read as "not uploaded".
    g = GpuMesh{};
}

// Finds the GPU copy of one part, uploading it on first use. A model wins over a custom mesh, and
// that over the built-in shape; null means there is nothing to draw. Draw items keep the returned
// pointer until their view is drawn, so entries must stay in place while others are added. The
// part index must be below part_count, as it is used unchecked for models.
const Renderer::GpuMesh* Renderer::gpu_mesh(const MeshRenderer& r, size_t part) {
    if (const auto& model = r.model()) {
        const std::shared_ptr<const MeshData>& data = model->parts[part].mesh;
        // Indexing the table adds an empty entry for a mesh seen for the first time; its expired
        // owner then sends it into the upload below.
        auto& [owner, g] = model_meshes_[data.get()];
        // An address can come back for new data once a model made by code is gone.
        if (owner.owner_before(data) || data.owner_before(owner) || owner.expired()) {
            // Two owners are the same when neither orders before the other. This compares
            // ownership, not addresses, so it still works after the old data is gone.
            free_mesh(g);
            owner = data;
            // A part without indices keeps vao 0. Its owner is stored all the same, so later calls
            // return null without trying again.
            if (!data->indices.empty()) upload(g, *data);
        }
        return g.vao ? &g : nullptr;
    }
    if (const auto& custom = r.custom_mesh()) {
        for (auto& [data, g] : custom_meshes_) {
            // Matched by ownership, so renderers that share one custom mesh share one upload.
            if (!data.owner_before(custom) && !custom.owner_before(data)) return &g;
        }
        // Meshes without indices are not entered in the list.
        if (custom->indices.empty()) return nullptr;
        custom_meshes_.emplace_back(custom, GpuMesh{});
        upload(custom_meshes_.back().second, *custom);
        return &custom_meshes_.back().second;
    }
    const auto i = static_cast<size_t>(r.mesh_kind());
    if (i >= meshes_.size()) return nullptr;
    GpuMesh& g = meshes_[i];
    // Built-in shapes are generated and uploaded when the first renderer asks for one, then kept
    // until release_gl.
    if (!g.vao) upload(g, procedural_mesh(r.mesh_kind()));
    return &g;
}

// --- image textures ----------------------------------------------------------------------------

const Renderer::GpuTexture* Renderer::texture(const std::string& name) {
    // The entry is added before loading is tried, so a name that fails is remembered: it is warned
    // about once and returns null from then on, without reading the disk again for each draw.
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        it = textures_.emplace(name, GpuTexture{}).first;
        GpuTexture& t = it->second;
        const std::string file = find_texture_file(content_dir_, name);
        std::string error;
        // A picture from a model file is tried first, so it wins over a file found under the same
        // name.
        if (embedded_image(name, t.source)) {
            // a picture carried inside a model file
        } else if (file.empty()) {
            error = "no image for texture '" + name + "' in " + content_dir_ + "/textures (png or jpg)";
        } else if (!load_image(file, t.source, error)) {
            t.source = ImageData{};
        }
        if (!error.empty()) {
            log::warning("renderer: " + error + "; drawn without it");
            t.failed = true;
        }
    }
    GpuTexture& t = it->second;
    if (t.failed) return nullptr;
    // The decoded picture stays in memory, so a changed texture limit can remake the GL image
    // without reading the file again. This happens when the texture is next asked for, not when
    // the setting changes.
    if (t.limit != texture_limit_) {
        const ImageData img = image_at_limit(t.source, texture_limit_);
        // GL's first row is v = 0, the bottom of the picture on every mesh.
        const size_t row = static_cast<size_t>(img.width) * 4;
        std::vector<uint8_t> bottom_up(img.rgba.size());
        // Copies whole rows in reverse order: with a height of 4, upload row 0 comes from picture
        // row 3 and row 3 from row 0.
        for (int y = 0; y < img.height; ++y) {
            std::copy_n(img.rgba.data() + static_cast<size_t>(img.height - 1 - y) * row, row,
                        bottom_up.data() + static_cast<size_t>(y) * row);
        }
        // A remake keeps the same id and replaces the image stored under it.
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
        t.limit = texture_limit_;
        t.size = {img.width, img.height};
    }
    return &t;
}

// The size is the one on the GPU, after the texture limit was applied, so it can be smaller than
// the image file. The first call for a name loads and uploads it; a failed texture, or no GL,
// gives 0 x 0.
glm::ivec2 Renderer::texture_size(const std::string& name) {
    if (!gl_ready_) return {0, 0};
    const GpuTexture* t = texture(name);
    return t ? t->size : glm::ivec2(0);
}

// --- frame -----------------------------------------------------------------------------------

void Renderer::render(Engine& engine) {
    if (!gl_ready_) return;
    // The folder follows the engine's options until one has been set on the renderer itself.
    if (!content_dir_set_ && content_dir_ != engine.options().content_dir) content_dir_ = engine.options().content_dir;
    stats_ = {};
    // The list does not keep custom meshes alive, so their buffers are freed here once the last
    // owner is gone. This runs before any draw item of the frame can point at an entry.
    for (auto it = custom_meshes_.begin(); it != custom_meshes_.end();) {
        if (it->first.expired()) {
            free_mesh(it->second);
            it = custom_meshes_.erase(it);
        } else {
            ++it;
        }
    }

    cameras_.clear();
    for (Camera* c : Camera::all()) {
        if (c->is_active_and_enabled()) cameras_.push_back(c);
    }
    // The lowest depth draws first and later cameras draw over it; cameras of equal depth keep the
    // order of Camera::all().
    insertion_sort(cameras_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    const glm::ivec2 screen = window_->size();
    const ColorGrade grade = find_grade();
    // The tolerance keeps a scale that is 1 apart from rounding from costing an extra copy of the
    // screen.
    const bool scaled = std::abs(render_scale_ - 1.0f) > 1e-3f;
    offscreen_ = scaled || anti_aliasing_ > 1 || grade.on;
    if (offscreen_) {
        // At 1920 x 1080 a scale of 0.5 gives 960 x 540. The minimum of 1 keeps a tiny window from
        // rounding down to an empty target.
        const glm::ivec2 size = scaled
                                    ? glm::ivec2(std::max(1, static_cast<int>(std::lround(screen.x * render_scale_))),
                                                 std::max(1, static_cast<int>(std::lround(screen.y * render_scale_))))
                                    : screen;
        // If the off-screen target cannot be made, the flag goes back to false and the cameras
        // draw straight to the window, without scaling, multisampling or grading. The stats below
        // report what is really in use.
        offscreen_ = frame_.prepare(size, anti_aliasing_);
    }
    stats_.msaa_samples = offscreen_ ? frame_.samples() : 0;
    stats_.graded = offscreen_ && grade.on;

    // Once per frame and before any camera: all views share this map, and the work borrows the
    // first camera list as scratch space.
    render_shadows();

    // Whatever no camera covers shows black, not last frame's picture. When the first camera
    // on the screen covers all of it and clears it, that clear is the only one needed.
    const Camera* first_on_screen = nullptr;
    // The cameras are sorted, so the first one without a target texture is the first to touch the
    // screen.
    for (const Camera* c : cameras_) {
        if (!c->target_texture()) {
            first_on_screen = c;
            break;
        }
    }
    const bool covered = first_on_screen && first_on_screen->rect.x <= 0.0f && first_on_screen->rect.y <= 0.0f &&
                         first_on_screen->rect.x + first_on_screen->rect.z >= 1.0f &&
                         first_on_screen->rect.y + first_on_screen->rect.w >= 1.0f &&
                         (first_on_screen->clearFlags == Camera::kClearSkybox ||
                          first_on_screen->clearFlags == Camera::kClearSolidColor);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    // glClear obeys both the scissor box and the depth mask, so leftovers of either would make the
    // clear incomplete.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // With one full-size skybox camera drawing straight to the window, neither this clear nor the
    // next one runs.
    if (offscreen_ || !covered) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (offscreen_ && !covered) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame_.draw_framebuffer());
        glViewport(0, 0, frame_.size().x, frame_.size().y);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A camera enabled by a will-render handler waits for the next frame: this list is fixed.
    for (Camera* c : cameras_) {
        render_camera(*c);
        ++stats_.cameras;
    }
    if (offscreen_) frame_.present(screen, grade);

    // Puts the shared GL state back, so that drawing done between here and the swap does not
    // inherit depth testing, blending, culling or a bound mesh.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Screenshots read the back buffer, so they must come before the swap, after which its contents
// are undefined.
void Renderer::end_frame(Engine& engine) {
    if (!gl_ready_) return;
    if (!screenshots_.empty()) take_screenshots(engine.time().frame_count);
    window_->swap();
    bound_frames_in_flight();
}

void Renderer::bound_frames_in_flight() {
    // Without a display nothing paces the swap: the driver would queue frame after frame
    // (and their memory) without end. Wait for the frame kFramesInFlight back to finish first.
    // A browser paces its own frames, and WebGL allows no waiting on the GPU at all.
    if constexpr (platform::kBrowser) return;
    // The fences form a ring, and the slot about to be reused holds the oldest. With three slots,
    // frame 5 would use slot 2 and wait there for frame 2. In the first frames the slots are still
    // empty and nothing waits.
    GLsync& slot = in_flight_[next_in_flight_];
    if (slot) {
        constexpr GLuint64 kWaitNs = 1'000'000'000;  // a frame stuck this long is the driver's fault; go on
        // The flush flag makes sure the fence has been sent to the GPU; without it the wait could
        // run its full time on a command still queued.
        glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        glDeleteSync(slot);
    }
    slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_in_flight_ = (next_in_flight_ + 1) % in_flight_.size();
}

// A camera's own texture comes first, then the off-screen frame, then the window. It returns the
// size of the whole target, while viewport gets the part the camera covers, so the caller can tell
// whether the two match.
glm::ivec2 Renderer::bind_target(Camera& camera, glm::ivec4& viewport) {
    glm::ivec2 size;
    GLuint fbo = 0;
    if (RenderTexture* t = camera.target_texture()) {
        fbo = t->framebuffer();
        size = {t->width, t->height};
    } else if (offscreen_) {
        fbo = frame_.draw_framebuffer();
        size = frame_.size();
    } else {
        size = window_->size();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    viewport = viewport_in(camera.rect, size);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    return size;
}

// Draws one view from culling to the last draw call. The order matters: handlers run first because
// they may draw other cameras, and only then are matrices, lights, target and instances set up,
// since a nested view overwrites the shared ones. It can be entered again from a handler, so
// per-view data belongs in the DrawList.
void Renderer::render_camera(Camera& camera) {
    if (!gl_ready_) return;
    // The limit also keeps nesting_ a valid index into lists_. Two mirrors facing each other would
    // otherwise recurse without end.
    if (nesting_ >= kMaxNesting) {
        static bool told = false;
        if (!told) log::warning("renderer: cameras rendering inside cameras nest too deep; the innermost is skipped");
        told = true;
        return;
    }
    RenderTexture* target = camera.target_texture();
    if (target && !target->create()) return;  // never spill a texture's view onto the screen

    // Taken before the guard raises the level: the outermost view uses list 0, and a mirror drawn
    // from its handlers uses list 1.
    DrawList& list = lists_[static_cast<size_t>(nesting_)];
    NestingGuard guard(nesting_);
    // Remembered so that the outer view is current again once a nested one is done; it is restored
    // at the very end.
    Camera* outer = Camera::current();
    Camera::set_current(&camera);

    // What the camera sees: layer mask, then the view volume.
    glm::vec4 planes[6];
    frustum_planes(camera.projection_matrix() * camera.world_to_camera_matrix(), planes);
    list.visible.clear();
    CullGrid& grid = MeshRenderer::grid();
    grid.refresh();
    if (frustum_culling) {
        stats_.tested += grid.query(planes, list.visible);
        stats_.culled += static_cast<int>(grid.size() - list.visible.size());
    } else {
        list.visible.assign(MeshRenderer::all().begin(), MeshRenderer::all().end());
    }
    // The grid knows positions, not switches or layers, so those are filtered here. Masking the
    // layer with 31 keeps it within the 32 bits of the mask.
    std::erase_if(list.visible, [&camera](const MeshRenderer* r) {
        return !r->is_active_and_enabled() || (camera.cullingMask & layers::bit(r->object().layer() & 31)) == 0;
    });

    // Will-render handlers may draw other cameras (mirrors); those use the next list down.
    for (MeshRenderer* r : list.visible) {
        // Walked by index, with the size read anew each time, because a handler may add components
        // to its object and that would invalidate iterators.
        const auto& comps = r->object().components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->is_active_and_enabled() && !c->pending_destroy()) c->on_will_render(camera);
        }
    }

    // Matrices are read after the handlers, which may have moved things.
    const glm::mat4 view = camera.world_to_camera_matrix();
    const glm::mat4 proj = camera.projection_matrix();
    const glm::vec3 eye = camera.eye_position();

    // The flip to OpenGL's camera space mirrors the picture, so outward faces wind clockwise.
    const GLenum front = invert_culling ? GL_CCW : GL_CW;
    const GLenum back = front == GL_CW ? GL_CCW : GL_CW;
    list.items.clear();
    for (MeshRenderer* r : list.visible) {
        // Parts without a material are not drawn: a model with three parts and two materials draws
        // the first two.
        const size_t parts = std::min(r->part_count(), r->materials().size());
        for (size_t part = 0; part < parts; ++part) {
            const GpuMesh* mesh = gpu_mesh(*r, part);
            if (!mesh) continue;
            const Material& m = r->materials()[part];
            DrawItem item{};
            item.mesh = mesh;
            item.model = r->transform().local_to_world();
            // Alpha just below 1 still counts as opaque, so rounding does not push solid objects
            // into the slower sorted pass. render_shadows uses the same limit; change both
            // together.
            item.transparent = m.color.a < 0.999f;
            const glm::vec3 d = glm::vec3(item.model[3]) - eye;
            // The squared distance orders items just as the distance would, without a square root.
            // It is measured to the object's origin, so all parts of one object have the same
            // value.
            item.distance = glm::dot(d, d);
            item.color = {m.color.r, m.color.g, m.color.b, m.color.a};
            // Intensity scales the glow alone; the base colour is passed on as it is.
            item.emission = rgb(m.emission) * m.intensity;
            // A mirrored object (negative scale) turns its faces inside out.
            item.front = glm::determinant(glm::mat3(item.model)) < 0.0f ? back : front;
            item.flags = m.unlit ? ForwardShader::kUnlit : 0;
            // A texture cannot be sampled while it is being drawn into: GL leaves the result
            // undefined. So a mirror seen in its own reflection is drawn without one, as is a
            // mirror whose texture has no storage yet.
            if (RenderTexture* refl = m.reflection_texture(); refl && refl != target && refl->is_created()) {
                item.reflection = refl->color_texture();
                item.flags |= ForwardShader::kReflection;
            }
            if (!m.texture.empty()) {
                // If the image failed to load, the flag stays off and the object is drawn with its
                // plain colour.
                if (const GpuTexture* tex = texture(m.texture)) {
                    item.texture = tex->id;
                    item.flags |= ForwardShader::kTexture;
                }
            }
            list.items.push_back(item);
        }
    }
    // Opaque items go first, because the two groups need opposite orders and the draw loop
    // switches blending on once.
    const auto first_transparent =
        std::partition(list.items.begin(), list.items.end(), [](const DrawItem& i) { return !i.transparent; });
    // Opaque: by mesh and drawing state, so each run of equals is one instanced draw, then near
    // to far, so the depth test rejects hidden pixels before they are shaded; and a fixed order
    // whatever order the objects were found in.
    std::sort(list.items.begin(), first_transparent, [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        // same_state and state_less must look at the same fields; otherwise the order is
        // inconsistent, and equal states could end up apart.
        if (!a.same_state(b)) return a.state_less(b);
        return a.distance < b.distance;
    });
    // See-through: far to near; neighbours that share mesh and state still draw together.
    std::sort(first_transparent, list.items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    // Must follow the handlers: lights_ and sun_ are shared, and a nested camera has just filled
    // them for its own eye.
    collect_lights(list, eye);

    glm::ivec4 viewport;
    // Also after the handlers, since a nested camera leaves its own framebuffer bound.
    const glm::ivec2 target_size = bind_target(camera, viewport);
    // A scissored clear is drawn pixel by pixel by some drivers; a whole target clears fast.
    const bool whole = viewport == glm::ivec4(0, 0, target_size.x, target_size.y);
    // The viewport limits drawing but not glClear. Without the scissor box, the second camera of a
    // split screen would wipe the first one's half.
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    }
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case Camera::kClearSolidColor: {
            const Color& c = camera.backgroundColor;
            glClearColor(to_srgb(c.r), to_srgb(c.g), to_srgb(c.b), c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case Camera::kClearDepth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::kClearNothing:
            break;
        // Covers the skybox mode and any unknown value. The colour is not cleared because the sky
        // is drawn over the camera's whole area, while the scissor box is still set.
        default:
            glClear(GL_DEPTH_BUFFER_BIT);
            draw_sky(camera, view, proj);
            break;
    }
    glDisable(GL_SCISSOR_TEST);

    const RenderSettings& settings = RenderSettings::current();
    ForwardFrame frame;
    frame.view_proj = proj * view;
    frame.eye = eye;
    frame.ambient_sky = rgb(settings.ambientColor);
    frame.ambient_ground = rgb(settings.ambientGroundColor);
    frame.fog_color = rgb(settings.fogColor);
    // Density 0 stands for no fog, so there is no separate switch to pass on.
    frame.fog_density = settings.fog ? std::max(settings.fogDensity, 0.0f) : 0.0f;
    forward_.use();
    forward_.set_frame(frame);
    forward_.set_lights(lights_);
    // The map belongs to the sun found at the start of the frame. If a handler has changed the
    // lights since, the brightest sun can be another one, and this view goes without shadows.
    // Index 0 is right because collect_lights puts the sun first; -1 means no light has a map.
    const bool shadowed = shadow_sun_ && sun_ == shadow_sun_;
    forward_.set_shadow(shadowed ? 0 : -1, shadow_matrix_, pipeline_.shadow_distance, shadow_.resolution());
    if (shadowed) {
        // Unit 2 holds the shadow map, unit 1 the image and unit 0 the reflection. Unit 0 is left
        // active for the code that follows.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadow_.depth_texture());
        glActiveTexture(GL_TEXTURE0);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Every instance of this view in one upload, in draw order.
    instances_.clear();
    // Instance i belongs to item i, and the offsets in the draw loop depend on that. The inverse
    // transpose keeps normals perpendicular under uneven scale: stretching x by 2 halves the x of
    // a normal. The vector is shared by nested views, so it is filled here, after they are done.
    for (const DrawItem& item : list.items) {
        instances_.push_back({item.model, glm::inverseTranspose(glm::mat3(item.model)), item.color, item.emission});
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    ForwardInstance::upload(instances_, instance_capacity_);
    forward_.set_instanced(true);

    GLenum current_front = 0;
    bool blending = false;
    const DrawItem* state = nullptr;
    // Each pass finds a run of neighbours with the same mesh and state and draws it with one call.
    // Items using meshes A, A and B in the same state give two draw calls and three instances.
    for (size_t i = 0; i < list.items.size();) {
        const DrawItem& item = list.items[i];
        size_t end = i + 1;
        while (end < list.items.size() && list.items[end].mesh == item.mesh && list.items[end].same_state(item) &&
               list.items[end].transparent == item.transparent) {
            ++end;
        }
        // Depth testing stays on, so solid objects hide see-through ones, but depth writes go off,
        // so one pane does not cut out another behind it. The partition above puts these items
        // last, and nothing opaque follows the switch.
        if (item.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        // The start value 0 is no valid winding, so the first item always sets one.
        if (item.front != current_front) {
            glFrontFace(item.front);
            current_front = item.front;
        }
        // Bindings change just when the state does, so a run with another mesh but the same state
        // reuses them. The pointer stays valid because the item list is not changed during the
        // loop.
        if (!state || !state->same_state(item)) {
            if (item.flags & ForwardShader::kReflection) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, item.reflection);
            }
            if (item.flags & ForwardShader::kTexture) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, item.texture);
                glActiveTexture(GL_TEXTURE0);
            }
            forward_.set_flags(item.flags);
            state = &item;
        }
        glBindVertexArray(item.mesh->vao);
        // Points the per-instance attributes at the first instance of this run. The draw call has
        // no parameter for a starting instance, so this has to be repeated for each run.
        ForwardInstance::set_attributes(i * sizeof(ForwardInstance));
        const auto count = static_cast<GLsizei>(end - i);
        glDrawElementsInstanced(GL_TRIANGLES, item.mesh->index_count, GL_UNSIGNED_INT, nullptr, count);
        ++stats_.draw_calls;
        stats_.instances += count;
        i = end;
    }
    forward_.set_instanced(false);
    if (blending) {
        glDisable(GL_BLEND);
        // Depth writes must be on again, or the depth clear of the next view would do nothing.
        glDepthMask(GL_TRUE);
    }
    glFrontFace(GL_CCW);
    Camera::set_current(outer);
}

// Fills lights_ for one view: the brightest directional light first, then the best-scoring others
// until the budget is used up. Lights beyond that do not light this view at all. Since scores
// depend on the eye, two cameras in one frame can get different lights.
void Renderer::collect_lights(DrawList& list, const glm::vec3& eye) {
    list.lights.clear();
    const Light* sun = nullptr;
    float sun_power = 0.0f;
    for (const Light* l : Light::all()) {
        if (!l->is_active_and_enabled() || l->intensity <= 0.0f) continue;
        // Brightness is the intensity times the strongest colour channel. A black light comes out
        // as 0 and is dropped, so it takes no place in the budget.
        const float power = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
        if (power <= 0.0f) continue;
        // The strict comparison keeps the first of equally bright suns. render_shadows chooses by
        // the same rule, and the two must agree for shadows to appear.
        if (l->type == Light::kDirectional && power > sun_power) {
            sun = l;
            sun_power = power;
        }
        list.lights.push_back(l);
    }
    // The brightest sun always lights the scene; the pixel-light budget picks the rest, the
    // ones that matter most near the eye first.
    auto score = [&eye](const Light* l) {
        const float power = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
        // The large factor puts further directional lights ahead of point and spot lights, whose
        // score is at most their brightness.
        if (l->type == Light::kDirectional) return power * 1e6f;
        const glm::vec3 d = l->transform().position() - eye;
        const float r = std::max(l->range, 1e-3f);
        // Falls off with distance measured in ranges: brightness 2 and range 10 score 2 right at
        // the eye, and 2 / (1 + 100 / 100) = 1 at 10 m.
        return power / (1.0f + glm::dot(d, d) / (r * r));
    };
    insertion_sort(list.lights, [&](const Light* a, const Light* b) { return score(a) > score(b); });
    lights_.count = 0;
    sun_ = sun;
    // Packs one light into the arrays for the shader. The w of position_type gives the kind: 0
    // directional, with the direction in xyz, 1 point and 2 spot, both with the position. There is
    // no bounds check here; the caller's budget keeps the index below kMax.
    auto add = [this](const Light& l) {
        const int i = lights_.count++;
        const glm::vec3 c = rgb(l.color) * l.intensity;
        const glm::vec3 axis = l.transform().forward();
        if (l.type == Light::kDirectional) {
            lights_.position_type[i] = glm::vec4(axis, 0.0f);
        } else {
            lights_.position_type[i] = glm::vec4(l.transform().position(), l.type == Light::kSpot ? 2.0f : 1.0f);
        }
        // The shader gets the cosine of half the cone, so a spotAngle of 60 degrees is stored as
        // cos(30) = 0.866.
        const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
        lights_.direction_cone[i] = glm::vec4(axis, std::cos(half));
        lights_.color_range[i] = glm::vec4(c, std::max(l.range, 1e-3f));
    };
    // The sun must be added first, because shadows are tied to light index 0.
    if (sun) add(*sun);
    // The budget does not count the sun, and is cut to the slots still free.
    const int budget = std::min(pixel_light_count_, ForwardLights::kMax - lights_.count);
    int used = 0;
    for (const Light* l : list.lights) {
        if (used >= budget) break;
        if (l == sun) continue;
        add(*l);
        ++used;
    }
}

void Renderer::draw_sky(Camera& camera, const glm::mat4& view, const glm::mat4& proj) {
    const RenderSettings& settings = RenderSettings::current();
    glm::vec3 top = rgb(settings.skyTop), horizon = rgb(settings.skyHorizon), ground = rgb(settings.skyGround);
    // A Skybox on the camera's own object replaces all three colours together; one that is
    // switched off leaves the scene's settings in force.
    if (const Skybox* sky = camera.object().get_component<Skybox>(); sky && sky->is_active_and_enabled()) {
        top = rgb(sky->skyTop);
        horizon = rgb(sky->skyHorizon);
        ground = rgb(sky->skyGround);
    }
    // Rotation only: the sky is infinitely far away.
    sky_.draw(glm::inverse(proj * glm::mat4(glm::mat3(view))), top, horizon, ground);
}

// --- shadows and screen effects --------------------------------------------------------------

void Renderer::render_shadows() {
    // Cleared before anything can return early, so a frame without a shadow map never uses the one
    // from the frame before.
    shadow_sun_ = nullptr;
    if (!pipeline_.shadows) return;
    // The sun that lights the scene (the brightest directional light) casts, if it is allowed to.
    const Light* sun = nullptr;
    float sun_power = 0.0f;
    for (const Light* l : Light::all()) {
        if (!l->is_active_and_enabled() || l->type != Light::kDirectional || l->intensity <= 0.0f) continue;
        const float power = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
        if (power > sun_power) {
            sun = l;
            sun_power = power;
        }
    }
    // If the brightest sun casts no shadows, no weaker one takes its place: shadows from a light
    // that is not the main one would look wrong.
    if (!sun || !sun->shadows) return;

    // The map is centred ahead of the main camera, since what lies behind it is rarely seen. With
    // a shadow distance of 40 the centre is 12 m in front of the eye; without a main camera it is
    // the world origin.
    glm::vec3 focus(0.0f);
    if (const Camera* main = Camera::main()) {
        const glm::mat4 to_world = glm::inverse(main->world_to_camera_matrix());
        const glm::vec3 ahead = -glm::normalize(glm::vec3(to_world[2]));  // camera space looks down -Z
        focus = glm::vec3(to_world[3]) + ahead * (pipeline_.shadow_distance * 0.3f);
    }
    shadow_matrix_ = ShadowMap::light_matrix(sun->transform().forward(), focus, pipeline_.shadow_distance);

    glm::vec4 planes[6];
    // Culled against the light's volume, not the camera's, because an object out of view can still
    // throw its shadow into view.
    frustum_planes(shadow_matrix_, planes);
    casters_.clear();
    std::vector<MeshRenderer*>& found = lists_[0].visible;  // free until the cameras cull
    found.clear();
    CullGrid& grid = MeshRenderer::grid();
    grid.refresh();
    grid.query(planes, found);
    for (MeshRenderer* r : found) {
        if (!r->castShadows || !r->is_active_and_enabled()) continue;
        const size_t parts = std::min(r->part_count(), r->materials().size());
        for (size_t part = 0; part < parts; ++part) {
            const Material& m = r->materials()[part];
            // See-through parts cast no shadow, as the map can hold only solid blockers.
            if (m.color.a < 0.999f) continue;
            // A model's glowing parts (lamps, lit windows: small, and lit from inside) cast no
            // shadow; each would be a draw of its own in the shadow map.
            if (r->model() && part > 0 && m.emission != Color::black()) continue;
            const GpuMesh* mesh = gpu_mesh(*r, part);
            if (!mesh) continue;
            casters_.push_back({mesh->vao, mesh->index_count, r->transform().local_to_world()});
        }
    }
    // By mesh: each run is one instanced draw.
    std::sort(casters_.begin(), casters_.end(),
              [](const ShadowCaster& a, const ShadowCaster& b) { return a.vao < b.vao; });
    // The casters go through the same instance buffer as the views. That works because each view
    // uploads its own instances again before drawing.
    stats_.shadow_draws =
        shadow_.render(casters_, shadow_matrix_, pipeline_.shadow_resolution, instance_vbo_, instance_capacity_);
    stats_.shadow_casters = static_cast<int>(casters_.size());
    // Set last, once the map holds this sun's shadows; render_camera takes a non-null value to
    // mean the map is ready.
    shadow_sun_ = sun;
}

// The first active effect on an active camera that draws to the screen wins, and the rest are
// ignored. Effects on cameras with a target texture do not count, because grading is applied to
// the finished screen. With no match, on keeps its default.
ColorGrade Renderer::find_grade() const {
    ColorGrade grade;
    for (const ScreenEffect* e : ScreenEffect::all()) {
        if (!e->is_active_and_enabled()) continue;
        const Camera* c = e->object().get_component<Camera>();
        if (!c || !c->is_active_and_enabled() || c->target_texture()) continue;
        e->grade(grade);
        grade.on = true;
        break;
    }
    return grade;
}

// --- screenshots ----------------------------------------------------------------------------

void Renderer::request_screenshot(uint64_t frame, std::string file) {
    // Without a window the request fails at once and is counted, so the caller can learn of it
    // from the failure count.
    if (!window_) {
        log::error("screenshot " + file + " needs a window; this run has none");
        ++failed_screenshots_;
        return;
    }
    screenshots_.push_back({frame, std::move(file)});
}

// Gives the back buffer as RGBA with the top row first. It has to run between drawing and the
// swap. Width and height are set as soon as GL is ready, even if reading then fails, so check the
// result first.
bool Renderer::read_pixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!gl_ready_) return false;
    const glm::ivec2 size = window_->size();
    width = size.x;
    height = size.y;
    const size_t row = static_cast<size_t>(width) * 4;
    pixels_.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // GL keeps the bottom row first; pictures start at the top.
    rgba.resize(pixels_.size());
    // With a height of 3, picture row 0 comes from GL row 2.
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels_.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    }
    return gl::check_errors("reading the screen back");
}

// Handles all requests whose frame has been reached, so one made for a frame already past is taken
// now instead of waiting forever.
void Renderer::take_screenshots(uint64_t frame) {
    int w = 0, h = 0;
    bool read = false;
    for (auto it = screenshots_.begin(); it != screenshots_.end();) {
        if (it->frame > frame) {
            ++it;
            continue;
        }
        // The screen is read once and shared by all requests due in this frame; after a failed
        // read the next request tries again.
        if (!read) read = read_pixels(flipped_, w, h);
        std::string error;
        if (!read) {
            log::error("screenshot " + it->file + " failed: the screen cannot be read back");
            ++failed_screenshots_;
        } else if (write_png(it->file, w, h, flipped_.data(), error)) {
            log::info("screenshot written: " + it->file);
        } else {
            log::error(error);
            ++failed_screenshots_;
        }
        // Removed whether it worked or not, so a path that cannot be written is not tried again
        // each frame.
        it = screenshots_.erase(it);
    }
}

// For the end of a run: each request still waiting is logged and counted as failed, so it does not
// vanish unnoticed.
void Renderer::abandon_screenshots(uint64_t frame) {
    for (const Screenshot& s : screenshots_) {
        log::error("screenshot " + s.file + " not taken: the run ended at frame " + std::to_string(frame));
        ++failed_screenshots_;
    }
    screenshots_.clear();
}

// --- settings -----------------------------------------------------------------------------------

const std::vector<QualityLevel>& Renderer::quality_levels() {
    return kQualityLevels;
}

// A level outside the list is moved to the nearest valid one with a warning. The level's band
// gives the base settings, level_config lowers them for the cheaper of the pair, and set_pipeline
// applies the result, replacing settings made one by one before.
void Renderer::set_quality_level(int level, bool apply_expensive_changes) {
    const int clamped = std::clamp(level, 0, static_cast<int>(kQualityLevels.size()) - 1);
    if (clamped != level) {
        log::warning("quality level " + std::to_string(level) + " does not exist; using " + std::to_string(clamped));
    }
    quality_level_ = clamped;
    const QualityLevel& q = kQualityLevels[static_cast<size_t>(clamped)];
    PipelineConfig config = level_config(clamped, PipelineConfig::tier(q.band));
    // Anti-aliasing is the expensive part, since changing it means new render targets; the current
    // sample count is kept instead.
    if (!apply_expensive_changes) config.msaa_samples = anti_aliasing_;
    set_pipeline(config);
}

// For the cheaper level of a pair, a band with shadow resolution 2048 and 4 pixel lights becomes
// 1024 and 3. The floors keep the map at 64 or more and the count from going negative. The other
// level returns the band unchanged.
PipelineConfig Renderer::level_config(int level, const PipelineConfig& band) {
    const int clamped = std::clamp(level, 0, static_cast<int>(kQualityLevels.size()) - 1);
    PipelineConfig config = band;
    if (kQualityLevels[static_cast<size_t>(clamped)].lower) {
        config.shadow_resolution = std::max(64, band.shadow_resolution / 2);
        config.pixel_light_count = std::max(0, band.pixel_light_count - 1);
    }
    return config;
}

void Renderer::set_pipeline(const PipelineConfig& config) {
    pipeline_ = config;
    pipeline_.shadow_resolution = std::clamp(config.shadow_resolution, 64, 8192);
    // clamp passes NaN through, so values that are not finite are caught first and become 40.
    pipeline_.shadow_distance =
        std::isfinite(config.shadow_distance) ? std::clamp(config.shadow_distance, 1.0f, 1000.0f) : 40.0f;
    set_anti_aliasing(config.msaa_samples);
    set_pixel_light_count(config.pixel_light_count);
    // The setters apply limits of their own. Copying their results back makes pipeline_ hold what
    // is in use, not what was asked for.
    pipeline_.msaa_samples = anti_aliasing_;
    pipeline_.pixel_light_count = pixel_light_count_;
}

void Renderer::set_anti_aliasing(int samples) {
    // Counts of 0 and 1 both mean no multisampling, as render asks for an off-screen target from 2
    // upwards.
    anti_aliasing_ = std::clamp(samples, 0, 8);
}

void Renderer::set_texture_limit(int limit) {
    // Textures already on the GPU are remade one by one, each the next time it is used.
    texture_limit_ = std::clamp(limit, 0, 3);
}

bool Renderer::vsync() const {
    return window_ ? window_->vsync() : headless_vsync_;
}

void Renderer::set_vsync(bool on) {
    if (window_) {
        window_->set_vsync(on);
    } else {
        headless_vsync_ = on;
    }
}

void Renderer::set_render_scale(float scale) {
    // A scale that is not finite falls back to full size; the others stay between a tenth and
    // double the window size per axis.
    render_scale_ = std::isfinite(scale) ? std::clamp(scale, 0.1f, 2.0f) : 1.0f;
}

void Renderer::set_pixel_light_count(int count) {
    // One slot of the shader's light array stays free for the sun, which is not part of this
    // count.
    pixel_light_count_ = std::clamp(count, 0, ForwardLights::kMax - 1);
}

std::vector<glm::ivec2> Renderer::resolutions() const {
    const glm::ivec2 desktop = window_ ? window_->desktop_size() : glm::ivec2(1920, 1080);
    std::vector<glm::ivec2> out;
    for (const glm::ivec2& s : kCommonSizes) {
        // Both sides must fit: a 1366 x 768 desktop keeps 1280 x 720 but drops 1280 x 800. Its own
        // size is in the table already, so the check below does not add it twice.
        if (s.x <= desktop.x && s.y <= desktop.y) out.push_back(s);
    }
    // The desktop's own size is always offered (it is at least as large as every entry kept).
    if (std::find(out.begin(), out.end(), desktop) == out.end()) out.push_back(desktop);
    return out;
}

int Renderer::refresh_rate() const {
    SDL_DisplayMode mode;
    // Asks about the first display. Drivers may report 0 for an unknown rate, which becomes 60
    // here.
    if (window_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

std::vector<DisplayMode> Renderer::display_modes() const {
    if (!window_) return headless_modes_;
    std::vector<DisplayMode> out;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        // Offscreen drivers report a 0 x 0 mode: not a size anyone can choose.
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0) {
            out.push_back({m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60});
        }
    }
    std::reverse(out.begin(), out.end());  // SDL lists the largest first
    // With a window the list always has at least one entry, so callers may pick from it without
    // testing for empty.
    if (out.empty()) out.push_back(current_display_mode());
    return out;
}

DisplayMode Renderer::current_display_mode() const {
    if (!window_) return headless_current_;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0) {
        return {m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60};
    }
    // When the desktop mode is unknown or empty, the window's size stands in for it.
    const glm::ivec2 s = window_->size();
    return {s.x, s.y, 60};
}

bool Renderer::set_resolution(int width, int height, bool full) {
    // Checked before anything changes, so a refused size leaves both size and fullscreen state as
    // they were.
    if (width <= 0 || height <= 0 || width > kMaxScreenSize || height > kMaxScreenSize) {
        log::error("resolution " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
        return false;
    }
    if (!window_) {
        // Without a window the request is just stored; screen_size and fullscreen report it back,
        // so settings code behaves the same in both cases.
        headless_size_ = {width, height};
        headless_fullscreen_ = full;
        return true;
    }
    window_->set_fullscreen(full);
    window_->set_size(width, height);
    return true;
}

bool Renderer::fullscreen() const {
    return window_ ? window_->fullscreen() : headless_fullscreen_;
}

void Renderer::set_fullscreen(bool on) {
    if (window_) {
        window_->set_fullscreen(on);
    } else {
        headless_fullscreen_ = on;
    }
}

}  // namespace engine
