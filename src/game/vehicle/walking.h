// On foot: a third-person walking controller for stepping out of the car (mouse look, the
// "Horizontal"/"Vertical" axes to walk, "Jump" to jump), and a jump test for tuning gravity.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class CharacterController;
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace game {

class SC_TPSController : public engine::Component {
public:
    /// Walking speed at full axis. [Units: m/s] [Limit: >= 0] [Default: 7.5]
    float speed = 7.5f;
    /// Upward speed of a jump. [Units: m/s] [Limit: >= 0] [Default: 8]
    float jumpSpeed = 8.0f;
    /// Downward acceleration. [Units: m/s²] [Limit: >= 0] [Default: 20]
    float gravity = 20.0f;
    /// The camera rig that pitches with the mouse. [Default: none]
    engine::ObjectRef playerCameraParent;
    /// Degrees turned per unit of mouse axis. [Limit: >= 0] [Default: 2]
    float lookSpeed = 2.0f;
    /// Largest look up or down. [Units: degrees] [Limit: 0..90] [Default: 60]
    float lookXLimit = 60.0f;
    /// The capsule moved; none takes the one on this object. [Default: none]
    engine::Handle<engine::CharacterController> characterController;
    /// Velocity carried between frames. [Units: m/s] [State]
    glm::vec3 moveDirection{0.0f};
    /// Look angles: x pitch, y yaw. [Units: degrees] [State]
    glm::vec2 rotation{0.0f};
    /// Walking and looking allowed. [Default: true]
    bool canMove = true;

    void start() override;
    void update() override;
};

class da : public engine::Component {
public:
    /// The body that jumps; taken from this object at start. [State]
    engine::Handle<engine::Rigidbody> rb;
    /// Seconds since the last height report. [Units: s] [State]
    float time = 0.0f;
    /// A jump has been made. [State]
    bool isMoving = false;
    /// "Jump" went down this frame. [State]
    bool isJumpPressed = false;

    void start() override;
    void update() override;
    void fixed_update() override;
};

void register_walking_types(engine::TypeRegistry& reg);

}  // namespace game
