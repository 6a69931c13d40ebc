// The chase camera: behind and above the player's car with damped yaw and height, its field
// of view widening with the car's speed. The motion itself is in chase_rig.h.
#pragma once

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

    void OnPress() { takip = true; }
    void OnRelease() { takip = false; }

    void start() override;
    void update() override;

private:
    engine::Routine find_car();
    bool widen_with_speed_ = true;  // the player's camera-motion option, read at start
};

}  // namespace game
