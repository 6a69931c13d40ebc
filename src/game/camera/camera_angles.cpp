#include "game/camera/camera_angles.h"

#include <algorithm>
#include <cmath>

namespace game {

float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    // std::clamp is undefined for min > max; a scene with swapped limits gets min.
    return std::max(min, std::min(angle, max));
}

float lerp_angle(float from, float to, float t) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta < 0.0f) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    return from + delta * std::clamp(t, 0.0f, 1.0f);
}

float lerp_clamped(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return from * (1.0f - t) + to * t;
}

}  // namespace game
