// Small cameras that keep out of walls: an orbit camera with a keyboard-driven angle that
// steps in front of occluders (cca), a mouse-look rig that pulls its camera in front of walls
// (ccam), a dolly arm that shortens on contact (CameraCollision_1), and a camera that rises out
// of obstacles in its trigger volume (CamMovement).
//
// Whatever lies between the pivot and the camera, none of them comes to rest behind it: a
// camera pulls in at once when a wall comes between, and eases back out when it is clear.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/physics_world.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Orbit with occlusion.
class cca : public engine::Component {
public:
    /// Arm length; the "Vertical" axis changes it. [Units: m] [Limit: minDistance..maxDistance] [Default: 1.5]
    float DistanceAway = 1.5f;
    /// Shortest and longest arm. [Units: m] [Default: 1, 2]
    float minDistance = 1.0f;
    float maxDistance = 2.0f;
    /// Height offset of the camera from the follow point. [Units: m] [Default: -2]
    float DistanceUp = -2.0f;
    /// Interpolation rate (the move uses 4). [Units: 1/s] [Default: 4]
    float smooth = 4.0f;
    /// Yaw around the target. [Units: degrees] [Default: 70; start sets target yaw - 45]
    float rotateAround = 70.0f;
    /// The followed object; the player's car (tagged "Player") when none is set. [Default: none]
    engine::ObjectRef target;
    /// Layers that occlude. [Default: all]
    uint32_t CamOcclusion = ~0u;
    /// Last occlusion hit. [State]
    engine::RaycastHit hit;
    /// Pitch of the arm. [Units: degrees] [Default: 55]
    float cameraHeight = 55.0f;
    /// Roll of the arm. [Units: degrees] [Default: 0]
    float cameraPan = 0.0f;
    /// Yaw rate at full "Horizontal" axis. [Units: degrees/s] [Default: 180]
    float camRotateSpeed = 180.0f;
    /// Wanted camera position, and the end of the occlusion test. [State]
    glm::vec3 camPosition{0.0f};
    glm::vec3 camMask{0.0f};
    /// Axis values of this frame. [State]
    float HorizontalAxis = 0.0f;
    float VerticalAxis = 0.0f;

    void start() override;
    void late_update() override;
};

// Mouse-look rig: the component sits on the rig; `target` is its camera, a child object.
class ccam : public engine::Component {
public:
    /// Degrees per unit of mouse axis. [Default: 1]
    float cameraSmoothingFactor = 1.0f;
    /// Pitch limits. [Units: degrees] [Default: 60, -60]
    float lookUpMax = 60.0f;
    float lookUpMin = -60.0f;
    /// Last wall hit. [State]
    engine::RaycastHit hit;
    /// The camera's resting local position, taken at start. [State]
    glm::vec3 camera_offset{0.0f};
    /// The camera object (a child of the rig). [Default: none]
    engine::ObjectRef target;
    /// Pitch in x, yaw in y. [Units: degrees] [State]
    glm::vec4 camRotation{0.0f};

    void start() override;
    void update() override;
};

// Dolly: sits on a camera below a pivot and keeps its arm short of what is between them.
class CameraCollision_1 : public engine::Component {
public:
    /// Arm limits. [Units: m] [Default: 1, 4]
    float minDistance = 1.0f;
    float maxDistance = 4.0f;
    /// Rate at which the arm eases back out. [Units: 1/s] [Default: 10]
    float smooth = 10.0f;
    /// Unit direction of the arm in the pivot's space, taken when created. [State]
    glm::vec3 dollyDir{0.0f, 0.0f, -1.0f};
    /// Current arm length. [Units: m] [State]
    float distance = 0.0f;
    /// Fraction of the hit distance kept; 0 keeps the arm at minDistance when something is
    /// hit (or closer, in front of a nearer wall). [Limit: 0..1] [Default: 0.9]
    float dis_ray = 0.9f;

    void awake() override;
    void update() override;
};

// Rises out of whatever stays in its trigger volume and sinks back to 4.5 m when free.
class CamMovement : public engine::Component {
public:
    /// The object looked at. [Default: none]
    engine::ObjectRef Parent;

    void update() override;
    void on_trigger_stay(engine::Collider& other) override;

private:
    double last_push_step_ = -1.0;  // one push per physics step, however many bodies stay
};

// The arm of a collision camera given the nearest wall between pivot and camera: the wanted
// length clamped to [min, max], but never at or beyond the wall itself.
float collision_arm_length(bool wall, float wall_distance, float keep_fraction, float min, float max);

void register_collision_cameras(engine::TypeRegistry& reg);

}  // namespace game
