/*
 * Converts between local and world space for scene objects and does the Euler and look-rotation
 * maths behind it. Local values are the ones stored for good: world position and rotation are
 * worked out by walking up the parents, and kept until a stamp on the way is newer than the kept
 * reading. World setters turn the value into the parent's frame and store it through the local
 * setters, which stamp the transform and put it on the shared moved list.
 */
#include "engine/core/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"

namespace engine {

glm::quat euler_to_quat(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 quat_to_euler(const glm::quat& qin) {
    const glm::quat q = glm::normalize(qin);
    // Inverse of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; element (row r, col c) is m[c][r].
    const float sx = -m[2][1];
    float x, y, z;
    // Beyond about 89.74 degrees of x, cos x nears 0 and the atan2 arguments below shrink with it,
    // so y and z can no longer be told apart. The other branch sets z to 0 and puts the whole turn
    // in y.
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        d[i] = std::fmod(d[i], 360.0f);
        if (d[i] < 0) d[i] += 360.0f;
        // -90 became 270 above. A tiny negative such as -1e-6 rounds to exactly 360 when 360 is
        // added, and this brings it back to 0.
        if (d[i] >= 360.0f) d[i] -= 360.0f;
    }
    return d;
}

glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

namespace {
std::vector<Transform*>& moved_list() {
    static std::vector<Transform*> list;
    return list;
}
}  // namespace

Transform::~Transform() {
    if (moved_slot_ < 0) return;
    auto& list = moved_list();
    // Fills the gap with the last entry, so removal needs no search: dropping slot 0 of [A, B, C]
    // leaves [C, B]. When this is the last entry it overwrites itself and is popped.
    Transform* last = list.back();
    list[static_cast<size_t>(moved_slot_)] = last;
    last->moved_slot_ = moved_slot_;
    list.pop_back();
}

void Transform::list_moved() {
    auto& list = moved_list();
    moved_slot_ = static_cast<int>(list.size());
    list.push_back(this);
}

const std::vector<Transform*>& Transform::moved() {
    return moved_list();
}

void Transform::clear_moved() {
    // Slots must go back to -1, or mark_moved() would take these transforms as still listed and
    // never list them again.
    for (Transform* t : moved_list()) t->moved_slot_ = -1;
    moved_list().clear();
}

glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position_);
    m *= glm::mat4_cast(rotation_);
    m = glm::scale(m, scale_);
    return m;
}

glm::mat4 Transform::local_to_world() const {
    glm::mat4 m = local_matrix();
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().local_matrix() * m;
    return m;
}

// Points go through the chain one level at a time (translate, rotate, scale of each level):
// the same result as the product of the levels' matrices, at a fraction of the arithmetic.
bool Transform::unchanged_since(uint64_t reading) const {
    // A kept value holds while no stamp on the way up exceeds its reading. Kept at 7 with the
    // parent stamped 8 it is stale; with stamps of 7 or less it stands. Reading 0 means nothing
    // was kept.
    if (reading == 0 || stamp_ > reading) return false;
    for (const SceneObject* p = owner_.parent(); p; p = p->parent()) {
        if (p->transform().stamp_ > reading) return false;
    }
    return true;
}

glm::vec3 Transform::position() const {
    if (!owner_.parent()) return position_;
    if (unchanged_since(position_at_)) return world_position_;
    glm::vec3 v = position_;
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) {
        const Transform& t = p->transform();
        v = t.position_ + t.rotation_ * (t.scale_ * v);
    }
    world_position_ = v;
    position_at_ = clock_;
    return v;
}

bool Transform::to_local(const glm::vec3& world, glm::vec3& out) const {
    glm::vec3 v = world;
    // The topmost parent undoes its part first, then each level down. Under a parent at x = 10
    // with scale 2, world 12 becomes (12 - 10) / 2 = 1. out is written only on success.
    if (SceneObject* p = owner_.parent(); p && !p->transform().to_local(world, v)) return false;
    if (scale_.x == 0.0f || scale_.y == 0.0f || scale_.z == 0.0f) return false;
    out = (glm::conjugate(rotation_) * (v - position_)) / scale_;
    return true;
}

glm::quat Transform::rotation() const {
    if (!owner_.parent()) return rotation_;
    if (unchanged_since(rotation_at_)) return world_rotation_;
    glm::quat q = rotation_;
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) q = p->transform().rotation_ * q;
    world_rotation_ = q;
    rotation_at_ = clock_;
    return q;
}

glm::vec3 Transform::lossy_scale() const {
    glm::vec3 s = scale_;
    // Multiplies axis by axis and ignores rotation. Under a parent of scale (2, 1, 1), a child
    // turned 90 degrees about Y is stretched along its z, yet this still gives 2 for x.
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) s *= p->transform().scale_;
    return s;
}

void Transform::set_position(const glm::vec3& world) {
    SceneObject* p = owner_.parent();
    if (!p) {
        set_local_position(world);
        return;
    }
    glm::vec3 local;
    if (p->transform().to_local(world, local)) {
        set_local_position(local);
        return;
    }
    set_local_position(glm::vec3(p->transform().world_to_local() * glm::vec4(world, 1.0f)));  // a zero scale
}

void Transform::set_rotation(const glm::quat& world) {
    SceneObject* p = owner_.parent();
    if (!p) {
        set_local_rotation(world);
        return;
    }
    set_local_rotation(glm::inverse(p->transform().rotation()) * world);
}

glm::vec3 Transform::transform_point(const glm::vec3& pt) const {
    glm::vec3 v = position_ + rotation_ * (scale_ * pt);
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) {
        const Transform& t = p->transform();
        v = t.position_ + t.rotation_ * (t.scale_ * v);
    }
    return v;
}

glm::vec3 Transform::inverse_transform_point(const glm::vec3& pt) const {
    glm::vec3 local;
    if (to_local(pt, local)) return local;
    return glm::vec3(world_to_local() * glm::vec4(pt, 1.0f));  // a zero scale on the way
}

void Transform::rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const float len = glm::length(axis);
    if (len < 1e-9f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    // With point at the origin, position (0, 0, 1) and 90 degrees about +Y, the object moves to
    // (1, 0, 0) and then turns by the same q.
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& up) {
    set_rotation(look_rotation(target - position(), up));
}

}  // namespace engine
