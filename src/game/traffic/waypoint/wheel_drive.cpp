/*
 * Turns throttle, steering and brake commands into settings on the car's wheel colliders, then
 * limits the body's speed and presses it down. Enabling collects the wheels that Move works on.
 * Move is meant to be called once a frame, since it advances the steering by the frame's time;
 * VehicleController does so from the keyboard.
 */
#include "game/traffic/waypoint/wheel_drive.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/scene_manager.h"

namespace TrafficSimulation {

void WheelDrive::on_enable() {
    std::vector<engine::WheelCollider*> found;
    object().get_components_in_children<engine::WheelCollider>(found, true);
    wheels.clear();
    wheels.reserve(found.size());
    for (engine::WheelCollider* w : found) {
        wheels.emplace_back(w);
        // The wheel list is rebuilt at each enabling, but a second round of models would stack on
        // the first. A wheel at x = 0 belongs to neither side and gets none.
        if (!shapes_made_) {
            const float side = w->transform().local_position().x;
            const std::string& shape = side < 0.0f ? leftWheelShape : rightWheelShape;
            if (side != 0.0f && !shape.empty()) {
                engine().scenes().instantiate(shape, w->transform().position(), w->transform().rotation(),
                                              &w->object());
            }
        }
        w->configure_vehicle_substeps(10.0f, 1, 1);
    }
    shapes_made_ = true;
}

void WheelDrive::Move(float _acceleration, float _steering, float _brake) {
    // At 0.02 s and a rate of 5, k is 0.1: a command of 1 moves the steering from 0 to 0.1, then
    // 0.19. The clamp stops a long frame from overshooting.
    const float k = std::clamp(engine().time().delta_time * steeringLerp, 0.0f, 1.0f);
    currentSteering += (_steering - currentSteering) * k;
    // Any positive brake command gives the full torque.
    const float brake = _brake > 0.0f ? brakeTorque : 0.0f;
    const float motor = maxTorque * _acceleration;
    for (const auto& handle : wheels) {
        engine::WheelCollider* w = handle.get();
        if (!w) continue;
        // The wheel's place along the car sets its role: in front it steers, behind it brakes.
        const float z = w->transform().local_position().z;
        if (z > 0.0f) w->steer_angle = currentSteering * maxAngle;
        if (z < 0.0f) {
            w->brake_torque = brake;
            if (driveType != DriveType::FrontWheelDrive) w->motor_torque = motor;
        }
        if (z >= 0.0f && driveType != DriveType::RearWheelDrive) w->motor_torque = motor;
        if (animateWheels && w->object().child_count() > 0) {
            glm::vec3 pos;
            glm::quat rot;
            w->get_world_pose(pos, rot);
            w->object().child(0)->transform().set_position_and_rotation(pos, rot);
        }
    }
    engine::Rigidbody* body = object().get_component<engine::Rigidbody>();
    if (!body) return;
    glm::vec3 v = body->velocity();
    const float f = unit_factor();
    float speed = glm::length(v);
    // At 20 m/s (72 km/h) with a cap of 50 the velocity is scaled to 13.9 m/s, direction kept. A
    // cap lowered by the driver thus slows the car at once, even without braking.
    if (speed * f > maxSpeed && speed > 0.0f) {
        v = v / speed * (std::max(maxSpeed, 0.0f) / f);
        body->set_velocity(v);
        speed = glm::length(v);
    }
    body->add_force(-transform().up() * (downForce * speed));
}

void VehicleController::awake() {
    wheelDrive = engine::Handle<WheelDrive>(object().get_component<WheelDrive>());
}

void VehicleController::update() {
    WheelDrive* drive = wheelDrive.get();
    if (!drive) return;
    const engine::Input& in = engine().input();
    drive->Move(in.axis("Vertical"), in.axis("Horizontal"), in.key(engine::Key::Space) ? 1.0f : 0.0f);
}

}  // namespace TrafficSimulation
