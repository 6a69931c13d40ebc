// Conversions between the engine's GLM maths and Bullet's own types (physics internals).
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::bt {

inline btVector3 to_bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 to_glm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
// Bullet's constructor takes w last and GLM's takes it first. Both are four floats, so a mix-up
// compiles and silently gives another rotation.
inline btQuaternion to_bt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat to_glm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
// btTransform wants the rotation first, the reverse of this parameter order, and carries no scale.
inline btTransform to_bt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(to_bt(q), to_bt(p));
}

}  // namespace engine::bt
