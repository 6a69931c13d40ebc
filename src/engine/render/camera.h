// Cameras: a view of the scene drawn into a rectangle of the screen or into a render texture.
//
// A camera looks along its object's +Z with +Y up. Its world-to-camera matrix follows the
// OpenGL convention (camera space looks down -Z), so matrices built by game code, such as a
// mirror's reflected view or an oblique near plane, combine with it the usual way.
// Enabled cameras draw every frame in order of `depth`; a disabled camera draws only when
// its render() is called (reflection cameras).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class RenderTexture;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
public:
    enum ClearFlags : int { kClearSkybox = 0, kClearSolidColor = 1, kClearDepth = 2, kClearNothing = 3 };

    Camera() = default;
    ~Camera() override;

    /// Vertical field of view. [Units: degrees] [Range: 1..179] [Default: 60]
    float fieldOfView = 60.0f;
    /// Nearest distance drawn. [Units: m] [Range: > 0] [Default: 0.3]
    float nearClipPlane = 0.3f;
    /// Farthest distance drawn. [Units: m] [Range: > nearClipPlane] [Default: 1000]
    float farClipPlane = 1000.0f;
    /// Draw order; higher draws later, on top. [Default: 0]
    float depth = 0.0f;
    /// Viewport as x, y, width, height in 0..1 of the target, origin bottom-left. [Default: (0, 0, 1, 1)]
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// 0 sky, 1 solid colour, 2 depth only, 3 nothing. [Default: 0]
    int clearFlags = kClearSkybox;
    /// Clear colour for clearFlags 1. [Range: 0..1] [Default: (0.19, 0.30, 0.47, 1)]
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Layers drawn, one bit per layer. [Default: all layers (-1)]
    uint32_t cullingMask = 0xFFFFFFFFu;
    /// Draw into this texture instead of the screen. [Default: none]
    Handle<RenderTexture> targetTexture;
    /// Parallel projection instead of perspective. [Default: false]
    bool orthographic = false;
    /// Half the view height in orthographic mode. [Units: m] [Range: > 0] [Default: 5]
    float orthographicSize = 5.0f;
    /// On a viewport narrower than this width-over-height, the view widens upwards and downwards
    /// until it sees as far to the sides as this shape does: a showroom framed for 16:9 keeps
    /// its car whole on a portrait screen. 0 keeps the field of view as set. [Range: >= 0]
    /// [Default: 0]
    float keepWidthBelowAspect = 0.0f;

    // Target and viewport ---------------------------------------------------------------------
    void set_target_texture(RenderTexture* texture);
    RenderTexture* target_texture() const;
    // Size of what the camera draws into: its texture, else the screen.
    glm::ivec2 target_size() const;
    // The viewport in target pixels: x, y, width, height (each at least 1 wide).
    glm::ivec4 pixel_rect() const;
    // Width over height of the viewport, unless set.
    float aspect() const;
    void set_aspect(float a) { aspect_override_ = a; }
    void reset_aspect() { aspect_override_.reset(); }

    // Matrices ------------------------------------------------------------------------------
    glm::mat4 world_to_camera_matrix() const;
    void set_world_to_camera_matrix(const glm::mat4& m) { view_override_ = m; }
    void reset_world_to_camera_matrix() { view_override_.reset(); }
    glm::mat4 projection_matrix() const;
    void set_projection_matrix(const glm::mat4& m) { projection_override_ = m; }
    void reset_projection_matrix() { projection_override_.reset(); }
    // The projection with its near plane replaced by `clip_plane` (camera space, a, b, c, d
    // with the kept side positive); the far plane tilts with it (oblique frustum).
    glm::mat4 calculate_oblique_matrix(const glm::vec4& clip_plane) const;
    // Where the eye is: the inverse of the world-to-camera matrix (so overrides count).
    glm::vec3 eye_position() const;

    // Screen queries (pixels, origin bottom-left of the target) ------------------------------------
    Ray screen_point_to_ray(const glm::vec2& pixel) const;
    // x, y in pixels; z the distance in front of the camera (negative behind it).
    glm::vec3 world_to_screen_point(const glm::vec3& world) const;
    // The world point at pixel x, y and distance z in front of the camera.
    glm::vec3 screen_to_world_point(const glm::vec3& screen) const;

    // Draws this camera now into its target (a reflection camera's one render). Nothing
    // happens without a renderer that has a GL context.
    void render();

    void on_enable() override;
    void on_disable() override;

    // First enabled camera on an object tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    // The camera being drawn right now (inside will-render handlers), else nullptr.
    static Camera* current();
    // Enabled cameras on live objects, in registration order.
    static const std::vector<Camera*>& all();

private:
    friend class Renderer;
    static void set_current(Camera* c);

    std::optional<glm::mat4> view_override_;
    std::optional<glm::mat4> projection_override_;
    std::optional<float> aspect_override_;
};

}  // namespace engine
