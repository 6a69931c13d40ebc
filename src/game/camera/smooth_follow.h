// The chase camera: behind and above the player's car with damped yaw and height, its field
// of view widening with the car's speed. The motion itself is in chase_rig.h.
//
// Two additions for the city, both off unless the scene sets them: the camera never stands in
// or behind anything on `avoidLayers` (a line from the pivot to the camera that meets a
// building or another vehicle pulls the camera in front of it at once; it eases back out when
// the line clears), and `lookAhead` moves the pivot ahead of the car along its motion, so a
// high camera keeps the way ahead in view through a turn.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Camera;
class Rigidbody;
}  // namespace engine

namespace game {

class SmoothFollow : public engine::Component {
public:
    /// The camera whose field of view is driven; this object's camera at start. [Default: none]
    engine::Handle<engine::Camera> currentCamera;
    /// The car: the "Player" object, taken at start. [Default: none]
    engine::ObjectRef target;
    /// Horizontal distance behind the pivot. [Units: wu] [Default: 10]
    float distance = 10.0f;
    /// Height above the pivot. [Units: wu] [Default: 5]
    float height = 5.0f;
    /// Height follow rate. [Units: 1/s] [Default: 2]
    float heightDamping = 2.0f;
    /// Yaw follow rate. [Units: 1/s] [Default: 3]
    float rotationDamping = 3.0f;
    /// Follow on or off; switched on at start. [Default: false]
    bool takip = false;
    /// Pivot offset from the car, in the car's yaw frame. [Units: wu] [Default: (0, 0, 0)]
    glm::vec3 offset{0.0f};
    /// The car's rigid body, source of its speed; taken at start. [Default: none]
    engine::Handle<engine::Rigidbody> carRigidBody;
    /// Field of view standing still. [Units: deg] [Default: 60]
    float minFov = 60.0f;
    /// Widest field of view. [Units: deg] [Default: 74]
    float maxFov = 74.0f;
    /// Car speed, refreshed every frame. [Units: mph]
    float speed = 0.0f;
    /// Field-of-view follow rate. [Units: 1/s] [Default: 30]
    float speedDamp = 30.0f;
    /// What the camera may not stand in or behind; none switches the check off. [Default: none]
    uint32_t avoidLayers = 0;
    /// Gap kept in front of a surface between the pivot and the camera. [Units: wu] [Default: 0.3]
    float avoidGap = 0.3f;
    /// Closest the camera comes to the pivot when pulled in. [Units: wu] [Default: 1.5]
    float avoidMinDistance = 1.5f;
    /// Rate at which a pulled-in camera eases back out. [Units: 1/s] [Default: 3]
    float avoidReturn = 3.0f;
    /// Seconds of the car's motion the pivot leads it by. [Units: s] [Limit: >= 0] [Default: 0]
    float lookAhead = 0.0f;
    /// Furthest the pivot leads the car. [Units: wu] [Limit: >= 0] [Default: 6]
    float lookAheadMax = 6.0f;

    void OnPress() { takip = true; }
    void OnRelease() { takip = false; }

    void start() override;
    void update() override;

private:
    engine::Routine find_car();
    bool widen_with_speed_ = true;  // the player's camera-motion option, read at start
    // The position pulled in front of whatever stands between `pivot` and `wanted`.
    glm::vec3 avoid(const glm::vec3& pivot, const glm::vec3& wanted, float dt);

    bool free_set_ = false;
    glm::vec3 free_position_{0.0f};  // where the camera would stand with nothing in the way
    float pulled_ = -1.0f;           // distance from the pivot in use; < 0 not pulled in
    glm::vec3 lead_{0.0f};           // how far ahead of the car the camera looks, eased
    float camera_yaw_ = 0.0f;        // the rig's yaw (camera towards the car), degrees
    bool camera_yaw_set_ = false;
};

}  // namespace game
