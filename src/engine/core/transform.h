// Position, rotation and scale of a scene object relative to its parent.
//
// World space is +X right, +Y up, +Z forward. A positive rotation about +Y turns +Z toward +X.
// Euler angles are in degrees, applied Z first, then X, then Y.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class SceneObject;

glm::quat euler_to_quat(const glm::vec3& degrees);
glm::vec3 quat_to_euler(const glm::quat& q);  // degrees, each in [0, 360)

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const glm::vec3& local_position() const { return position_; }
    const glm::quat& local_rotation() const { return rotation_; }
    const glm::vec3& local_scale() const { return scale_; }
    void set_local_position(const glm::vec3& p) {
        position_ = p;
        mark_moved();
    }
    void set_local_rotation(const glm::quat& q) {
        rotation_ = glm::normalize(q);
        mark_moved();
    }
    void set_local_scale(const glm::vec3& s) {
        scale_ = s;
        mark_moved();
    }
    glm::vec3 local_euler_angles() const { return quat_to_euler(rotation_); }
    void set_local_euler_angles(const glm::vec3& deg) {
        rotation_ = euler_to_quat(deg);  // as it comes: cached navigation meshes hash these bits
        mark_moved();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossy_scale() const;
    glm::vec3 euler_angles() const { return quat_to_euler(rotation()); }
    void set_position(const glm::vec3& world);
    void set_rotation(const glm::quat& world);
    void set_euler_angles(const glm::vec3& deg) { set_rotation(euler_to_quat(deg)); }
    void set_position_and_rotation(const glm::vec3& p, const glm::quat& q) {
        set_position(p);
        set_rotation(q);
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 local_matrix() const;
    glm::mat4 local_to_world() const;
    glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
    glm::vec3 transform_point(const glm::vec3& p) const;
    glm::vec3 inverse_transform_point(const glm::vec3& p) const;
    glm::vec3 transform_direction(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 inverse_transform_direction(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    void translate(const glm::vec3& world_delta) { set_position(position() + world_delta); }
    void rotate(const glm::vec3& local_euler_deg) { set_local_rotation(rotation_ * euler_to_quat(local_euler_deg)); }
    void rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void look_at(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    SceneObject& object() const { return owner_; }

    // Moves since the list was last cleared ------------------------------------------------
    // Every transform changed (or re-parented) since clear_moved(), once each, in no fixed
    // order: what keeps the renderer's culling grid fresh without visiting still objects. A
    // moved transform moves its whole subtree. A destroyed transform leaves the list.
    static const std::vector<Transform*>& moved();
    static void clear_moved();
    void mark_moved() {
        stamp_ = ++clock_;
        if (moved_slot_ < 0) list_moved();
    }

private:
    // World pose cache --------------------------------------------------------------------
    // A child's world position and rotation are kept from the last time they were worked out,
    // with the clock reading then; they hold while neither this transform nor any above it
    // has changed since (each change stamps its transform with the next reading). Worked out
    // the same way every time, so a kept value has the very bits of a fresh one.
    bool unchanged_since(uint64_t reading) const;
    // Process-wide by design: readings only have to grow, so every engine of the process may
    // share one counter.
    static inline uint64_t clock_ = 0;
    uint64_t stamp_ = 0;                // clock reading at this transform's last change
    mutable uint64_t position_at_ = 0;  // 0: nothing kept
    mutable uint64_t rotation_at_ = 0;
    mutable glm::vec3 world_position_{0.0f};
    mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};

    // `world` in this transform's own frame; false when a scale on the way is zero.
    bool to_local(const glm::vec3& world, glm::vec3& out) const;
    void list_moved();

    int moved_slot_ = -1;  // place in the moved list, -1 when not listed
    SceneObject& owner_;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
};

// A rotation that looks along `forward` with `up` roughly up (like a camera's look rotation).
glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

}  // namespace engine
