/*
 * Moves a walking character from player input, and separately runs a timed jump on a rigidbody.
 * The walker does everything in its frame update: it builds a velocity on the ground, applies
 * gravity, moves, then turns the view. The jump test splits its work, sampling the button in the
 * frame update and acting on it in the physics step.
 */
#include "game/vehicle/walking.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"

namespace game {

void SC_TPSController::start() {
    // A controller assigned beforehand is kept; only an empty handle is filled from this object.
    if (!characterController) {
        characterController =
            engine::Handle<engine::CharacterController>(object().get_component<engine::CharacterController>());
    }
}

void SC_TPSController::update() {
    engine::CharacterController* cc = characterController.get();
    if (!cc) return;
    const engine::Input& in = engine().input();
    const float dt = engine().time().delta_time;
    // On the ground the whole velocity is rebuilt, which discards the falling speed. In the air
    // this block is skipped, so the walker keeps its momentum and the axes cannot steer it.
    if (cc->is_grounded()) {
        const glm::vec3 forward = transform().forward();
        const glm::vec3 right = transform().right();
        const float vertical = canMove ? speed * in.axis("Vertical") : 0.0f;
        const float horizontal = canMove ? speed * in.axis("Horizontal") : 0.0f;
        moveDirection = forward * vertical + right * horizontal;
        if (in.button("Jump") && canMove) moveDirection.y = jumpSpeed;
    }
    // Gravity changes the velocity and move() takes a distance, hence dt twice. With the defaults
    // and dt 0.02, a jump starts at 8 - 0.4 = 7.6 m/s and rises 0.152 m in its first frame.
    moveDirection.y -= gravity * dt;
    cc->move(moveDirection * dt);
    // Placed after the move, so a walker that may not move still falls; only looking is frozen.
    if (!canMove) return;
    rotation.y += in.axis("Mouse X") * lookSpeed;
    // With a limit of 60, pitch 58 and a change of +4 stop at 60. The limit must not be negative,
    // as std::clamp needs its low bound not to exceed its high one.
    rotation.x = std::clamp(rotation.x - in.axis("Mouse Y") * lookSpeed, -lookXLimit, lookXLimit);
    if (engine::SceneObject* rig = playerCameraParent.get()) {
        rig->transform().set_local_euler_angles({rotation.x, 0.0f, 0.0f});
    }
    // Only yaw turns the body; pitch goes to the camera rig, so looking up or down does not tilt
    // the walking direction.
    transform().set_euler_angles({0.0f, rotation.y, 0.0f});
}

void da::start() {
    rb = engine::Handle<engine::Rigidbody>(object().get_component<engine::Rigidbody>());
}

void da::update() {
    isJumpPressed = engine().input().button_down("Jump");
}

void da::fixed_update() {
    engine::Rigidbody* body = rb.get();
    if (isJumpPressed && body) {
        // Replaces the velocity instead of adding to it, so sideways motion stops as well.
        body->set_velocity({0.0f, 10.0f, 0.0f});
        isMoving = true;
        engine::log::info("jump");
    }
    if (!isMoving) return;
    time += engine().time().fixed_delta_time;
    // Timing begins with the first jump. Once the sum passes 10 s, height and elapsed time are
    // logged and the count restarts, so reports repeat.
    if (time > 10.0f) {
        char line[64];
        std::snprintf(line, sizeof line, "%g : %g", static_cast<double>(transform().position().y),
                      static_cast<double>(time));
        engine::log::info(line);
        time = 0.0f;
    }
}

void register_walking_types(engine::TypeRegistry& reg) {
    reg.add<SC_TPSController>("SC_TPSController")
        .field("speed", &SC_TPSController::speed)
        .field("jumpSpeed", &SC_TPSController::jumpSpeed)
        .field("gravity", &SC_TPSController::gravity)
        .field("playerCameraParent", &SC_TPSController::playerCameraParent)
        .field("lookSpeed", &SC_TPSController::lookSpeed)
        .field("lookXLimit", &SC_TPSController::lookXLimit)
        .field("characterController", &SC_TPSController::characterController)
        .field("moveDirection", &SC_TPSController::moveDirection)
        .state()
        .field("rotation", &SC_TPSController::rotation)
        .state()
        .field("canMove", &SC_TPSController::canMove);
    reg.add<da>("da")
        .field("rb", &da::rb)
        .state()
        .field("time", &da::time)
        .state()
        .field("isMoving", &da::isMoving)
        .state()
        .field("isJumpPressed", &da::isJumpPressed)
        .state();
}

}  // namespace game
