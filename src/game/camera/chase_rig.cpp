/*
 * Computes the chase camera's next field of view and pose from the current ones, keeping nothing
 * between calls: the caller has to feed each result back in for the damping to progress.
 */
#include "game/camera/chase_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "game/camera/camera_angles.h"

namespace game {

float chase_field_of_view(float current_fov, float speed_mph, float minFov, float maxFov, float speedDamp, float dt) {
    const float aim = minFov + std::abs(speed_mph / 5.0f);
    const float fov = lerp_clamped(current_fov, aim, dt * speedDamp);
    // Swapped limits in a scene read as the lower one rather than undefined behaviour.
    return std::max(minFov, std::min(fov, maxFov));
}

ChasePose chase_pose(const ChaseSettings& s, const glm::vec3& car_position, float car_yaw,
                     const glm::vec3& camera_position, float camera_yaw, float dt) {
    ChasePose p;
    const float wanted_yaw = car_yaw;
    // The offset turns with the car's own yaw, not the damped one, so the pivot stays fixed to the
    // car while the camera swings round.
    p.pivot = car_position + engine::euler_to_quat(glm::vec3(0.0f, wanted_yaw, 0.0f)) * s.offset;
    const float wanted_height = p.pivot.y + s.height;

    const float yaw = lerp_angle(camera_yaw, wanted_yaw, s.rotationDamping * dt);
    const float height = lerp_clamped(camera_position.y, wanted_height, s.heightDamping * dt);

    const glm::vec3 forward = engine::euler_to_quat(glm::vec3(0.0f, yaw, 0.0f)) * glm::vec3(0.0f, 0.0f, 1.0f);
    p.position = p.pivot - forward * s.distance;
    // Replaces the pivot's height, which the level forward vector left unchanged.
    p.position.y = height;
    return p;
}

}  // namespace game
