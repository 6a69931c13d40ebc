/*
 * Computes a camera's viewport, view and projection, converts between pixels and world points, and
 * keeps the list of enabled cameras. Target size feeds the pixel rectangle, which feeds the aspect
 * and then the projection; the conversions combine these on each call, with nothing cached, so a
 * changed field or override counts at once. The camera list and the current camera are shared by
 * all instances and hold plain pointers, which the destructor must clear.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
std::vector<Camera*>& registry() {
    static std::vector<Camera*> list;
    return list;
}
Camera*& current_camera() {
    static Camera* c = nullptr;
    return c;
}
float sign_of(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
}  // namespace

// Clears both shared pointers even if on_disable was not called first; otherwise main() or
// current() could return a destroyed camera.
Camera::~Camera() {
    std::erase(registry(), this);
    if (current_camera() == this) current_camera() = nullptr;
}

void Camera::on_enable() {
    auto& r = registry();
    // The search keeps a repeated enable from listing the camera twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::on_disable() {
    std::erase(registry(), this);
}

const std::vector<Camera*>& Camera::all() {
    return registry();
}

Camera* Camera::main() {
    // Two passes, so a tagged camera wins even when an untagged one was registered earlier.
    for (Camera* c : registry()) {
        if (c->is_active_and_enabled() && c->object().compare_tag("MainCamera")) return c;
    }
    for (Camera* c : registry()) {
        if (c->is_active_and_enabled()) return c;
    }
    return nullptr;
}

Camera* Camera::current() {
    return current_camera();
}
void Camera::set_current(Camera* c) {
    current_camera() = c;
}

void Camera::set_target_texture(RenderTexture* texture) {
    targetTexture = Handle<RenderTexture>(texture);
}
RenderTexture* Camera::target_texture() const {
    return targetTexture.get();
}

glm::ivec2 Camera::target_size() const {
    // At least one pixel each way, so a texture without a size cannot give an empty target.
    if (const RenderTexture* t = targetTexture.get()) return {std::max(t->width, 1), std::max(t->height, 1)};
    return screen_size(engine());
}

glm::ivec4 Camera::pixel_rect() const {
    const glm::vec2 size(target_size());
    // The rectangle is clipped to the target, like a viewport dragged partly off screen.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    // Both edges are rounded and the size is their difference, so neighbouring viewports share an
    // edge. On a target 101 wide, the left half covers 0 to 51 and the right half starts at 51 and
    // is 50 wide.
    const int px = static_cast<int>(std::lround(x0 * size.x)), py = static_cast<int>(std::lround(y0 * size.y));
    const int pw = std::max(1, static_cast<int>(std::lround(x1 * size.x)) - px);
    const int ph = std::max(1, static_cast<int>(std::lround(y1 * size.y)) - py);
    return {px, py, pw, ph};
}

float Camera::aspect() const {
    // An override that is zero, negative or not finite is ignored, and the viewport's shape is
    // used.
    if (aspect_override_ && std::isfinite(*aspect_override_) && *aspect_override_ > 0.0f) return *aspect_override_;
    const glm::ivec4 r = pixel_rect();
    return static_cast<float>(r.z) / static_cast<float>(r.w);
}

glm::mat4 Camera::world_to_camera_matrix() const {
    if (view_override_) return *view_override_;
    const Transform& t = transform();
    // Scale is left out: a scaled parent must not squash the view.
    const glm::mat4 camera_to_world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The object looks along +Z but camera space looks down -Z, so z is flipped after the inverse:
    // a point 5 m ahead ends at z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix() const {
    if (projection_override_) return *projection_override_;
    // The planes are forced apart and above zero, since equal planes or a zero near distance would
    // make the matrix degenerate.
    const float near_plane = std::max(nearClipPlane, 1e-4f);
    const float far_plane = std::max(farClipPlane, near_plane + 1e-3f);
    const float a = aspect();
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        return glm::ortho(-h * a, h * a, -h, h, near_plane, far_plane);
    }
    float fov = glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f));
    if (keepWidthBelowAspect > 0.0f && a > 0.0f && a < keepWidthBelowAspect) {
        // Same horizontal half-width as at keepWidthBelowAspect: tan(v/2) * aspect held.
        fov = 2.0f * std::atan(std::tan(fov * 0.5f) * keepWidthBelowAspect / a);
        fov = std::min(fov, glm::radians(179.0f));
    }
    return glm::perspective(fov, a, near_plane, far_plane);
}

glm::mat4 Camera::calculate_oblique_matrix(const glm::vec4& clip_plane) const {
    glm::mat4 p = projection_matrix();
    // The frustum corner opposite the plane, in clip space, decides how far the far plane
    // must tilt so that it still contains the view.
    const glm::vec4 corner = glm::inverse(p) * glm::vec4(sign_of(clip_plane.x), sign_of(clip_plane.y), 1.0f, 1.0f);
    const float d = glm::dot(clip_plane, corner);
    if (std::abs(d) < 1e-12f) return p;  // a plane through the eye: no usable near plane
    // Scaled so that the corner gets a dot product of 2; less its w of 1 this leaves depth 1,
    // which puts the corner exactly on the far plane.
    const glm::vec4 c = clip_plane * (2.0f / d);
    // GLM indexes column first, so these four lines replace the third row with c minus the fourth.
    // The near plane is the sum of both rows, which is then c itself.
    p[0][2] = c.x - p[0][3];
    p[1][2] = c.y - p[1][3];
    p[2][2] = c.z - p[2][3];
    p[3][2] = c.w - p[3][3];
    return p;
}

glm::vec3 Camera::eye_position() const {
    const glm::vec4 e = glm::inverse(world_to_camera_matrix()) * glm::vec4(0, 0, 0, 1);
    // The divide matters for a view override whose inverse leaves w other than 1.
    return glm::vec3(e) / (std::abs(e.w) > 1e-12f ? e.w : 1.0f);
}

Ray Camera::screen_point_to_ray(const glm::vec2& pixel) const {
    const glm::ivec4 r = pixel_rect();
    const glm::vec2 ndc((pixel.x - r.x) / r.z * 2.0f - 1.0f, (pixel.y - r.y) / r.w * 2.0f - 1.0f);
    const glm::mat4 inv = glm::inverse(projection_matrix() * world_to_camera_matrix());
    // Unprojects the pixel at both ends of the depth range, so one path serves perspective,
    // orthographic and overridden matrices. The ray therefore starts on the near plane, not at the
    // eye.
    glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 f = inv * glm::vec4(ndc, 1.0f, 1.0f);
    n /= n.w;
    f /= f.w;
    Ray ray;
    ray.origin = glm::vec3(n);
    const glm::vec3 d = glm::vec3(f) - glm::vec3(n);
    const float len = glm::length(d);
    ray.direction = len > 0.0f ? d / len : transform().forward();
    return ray;
}

glm::vec3 Camera::world_to_screen_point(const glm::vec3& world) const {
    const glm::mat4 view = world_to_camera_matrix();
    const glm::vec4 eye_space = view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection_matrix() * eye_space;
    const glm::ivec4 r = pixel_rect();
    // Keeps a point level with the eye from dividing by zero. Behind the eye a perspective w is
    // negative and x, y come out mirrored, so callers must check the sign of z first.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {r.x + (ndc.x + 1.0f) * 0.5f * r.z, r.y + (ndc.y + 1.0f) * 0.5f * r.w, -eye_space.z};
}

glm::vec3 Camera::screen_to_world_point(const glm::vec3& screen) const {
    const glm::ivec4 r = pixel_rect();
    const glm::vec2 ndc((screen.x - r.x) / r.z * 2.0f - 1.0f, (screen.y - r.y) / r.w * 2.0f - 1.0f);
    glm::vec4 near_point = glm::inverse(projection_matrix()) * glm::vec4(ndc, -1.0f, 1.0f);
    near_point /= near_point.w;
    glm::vec3 eye_space;
    if (orthographic) {
        // Parallel rays keep x and y at every distance, so only the depth is set.
        eye_space = {near_point.x, near_point.y, -screen.z};
    } else {
        // Stretches the near-plane point along its line from the eye: with the near plane at 0.3
        // and z = 3, the scale is 10.
        const float scale = std::abs(near_point.z) > 1e-12f ? screen.z / -near_point.z : 0.0f;
        eye_space = glm::vec3(near_point) * scale;
    }
    return glm::vec3(glm::inverse(world_to_camera_matrix()) * glm::vec4(eye_space, 1.0f));
}

void Camera::render() {
    if (Renderer* r = engine().renderer(); r && r->has_gl()) r->render_camera(*this);
}

}  // namespace engine
