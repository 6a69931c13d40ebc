// The chase camera's motion (`SmoothFollow`): behind and above the car with damped yaw and
// height, and a field of view that widens with speed. Pure functions, so the damping and the
// limits can be checked without a renderer or a physics world.
#pragma once

#include <glm/glm.hpp>

namespace game {

// Metres per second to miles per hour: the field of view is tuned in mph.
inline constexpr float kMetresPerSecondToMph = 2.2369363f;

// The field of view eases towards minFov + |speed / 5| at speedDamp per second and never
// leaves [minFov, maxFov]: at 70 mph the aim reaches 74.
float chase_field_of_view(float current_fov, float speed_mph, float minFov, float maxFov, float speedDamp, float dt);

struct ChaseSettings {
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    glm::vec3 offset{0.0f};
};

struct ChasePose {
    glm::vec3 position{0.0f};
    glm::vec3 pivot{0.0f};  // what the camera looks at
};

// One step: the yaw follows the car's along the shorter arc, the height follows the pivot's,
// and the camera stands `distance` behind the pivot at that height.
ChasePose chase_pose(const ChaseSettings& s, const glm::vec3& car_position, float car_yaw,
                     const glm::vec3& camera_position, float camera_yaw, float dt);

}  // namespace game
