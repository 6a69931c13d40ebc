/*
 * Turns one step of touch, mouse and scroll input into an orbit pose. The read function takes a
 * snapshot of the input, steering applies it to the yaw, pitch and distance kept in the fields,
 * and the pose function derives rotation and position from them without changing them. Steering
 * has to run first for the pose to reflect the current input.
 */
#include "game/camera/touch_orbit_rig.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "game/camera/camera_angles.h"

namespace game {

namespace {
// Drag deltas are scaled as if every step were a 50 Hz physics step, whatever the camera's
// actual rate; the gains were tuned with this factor.
constexpr float kDragGain = 0.02f;

bool moved(const engine::Touch& t) {
    return t.phase == engine::TouchPhase::Moved;
}
}  // namespace

TouchOrbitInput TouchOrbitInput::read(const engine::Input& in) {
    TouchOrbitInput r;
    r.scroll = in.axis("Mouse ScrollWheel");
    r.mouse_x = in.axis("Mouse X");
    r.mouse_y = in.axis("Mouse Y");
    r.touch_count = in.touch_count();
    // Touches are fetched only when present; otherwise the slots keep their default values.
    if (r.touch_count >= 1) r.touch0 = in.touch(0);
    if (r.touch_count >= 2) r.touch1 = in.touch(1);
    return r;
}

void touch_orbit_steer(TouchOrbitFields& f, const TouchOrbitInput& in) {
    // Zoom is proportional to the distance: at 1.0, a scroll of 0.1 gives 1.1.
    f.distance += in.scroll * f.distance;
    f.distance = std::max(f.minDistance, std::min(f.distance, f.maxDistance));

    // Exactly one finger, so a pinch does not also turn the view through this branch. With xSpeed
    // 175, a 10 px drag turns the yaw by 10 * 175 * 0.02 = 35 degrees.
    if (in.touch_count == 1 && moved(in.touch0)) {
        f.touch = in.touch0;
        f.x += f.touch.delta_position.x * f.xSpeed * kDragGain;
        f.y -= f.touch.delta_position.y * f.ySpeed * kDragGain;
    }

    if (in.touch_count >= 2 && (moved(in.touch0) || moved(in.touch1))) {
        f.curDist = glm::distance(in.touch0.position, in.touch1.position);
        // This is the difference between the two finger movements, so fingers sliding in parallel
        // by the same amount give 0 and no zoom.
        const float d = glm::distance(in.touch0.delta_position, in.touch1.delta_position);
        // Spreading the fingers moves the camera away from the car.
        if (f.curDist > f.lastDist) {
            f.distance += d * f.pinchSpeed / 10.0f;
        } else {
            f.distance -= d * f.pinchSpeed / 10.0f;
        }
        f.lastDist = f.curDist;
    }

    if (in.touch_count == 2) {
        f.x += in.mouse_x * f.xSpeed * kDragGain;
        f.y -= in.mouse_y * f.ySpeed * kDragGain;
    }

    // Clamped even without input, which also brings the pitch taken from the transform at start
    // within the limits.
    f.y = ClampAngle(f.y, static_cast<float>(f.yMinLimit), static_cast<float>(f.yMaxLimit));
}

TouchOrbitPose touch_orbit_pose(const TouchOrbitFields& f, const glm::vec3& target_position,
                                const glm::vec3& camera_position) {
    TouchOrbitPose p;
    p.rotation = engine::euler_to_quat(glm::vec3(f.y, f.x, 0.0f));
    const glm::vec3 pivot = target_position + glm::vec3(0.0f, f.yOffset, 0.0f);
    p.wanted = p.rotation * glm::vec3(0.0f, 0.0f, -f.distance) + pivot;
    // The default cameraSpeed of 5 clamps to 1, which puts the camera on the wanted position in a
    // single step. Only the position is blended; the rotation applies at once.
    const float t = std::clamp(static_cast<float>(f.cameraSpeed), 0.0f, 1.0f);
    p.position = camera_position * (1.0f - t) + p.wanted * t;
    return p;
}

}  // namespace game
