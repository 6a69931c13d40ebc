// A default car built in code for driving tests: 1200 kg box body, four wheel colliders,
// a VehicleController, on a flat static ground. Same layout as tests/content/templates/TestCar.json.
#pragma once

#include <array>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace parkade_test {

struct TestCar {
    engine::SceneObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::kit::VehicleController* controller = nullptr;
    std::array<engine::WheelCollider*, 4> wheels{};  // FL, FR, RL, RR
};

// A 2 km square of flat ground, top face at y = 0.
engine::SceneObject* build_ground(engine::Engine& eng);
// The car with its body origin `position`; wheels rest on y = 0 below it.
TestCar build_test_car(engine::Engine& eng, const glm::vec3& position = {0, 0.55f, 0});

// Heading about +Y in degrees (0 = +Z, 90 = +X).
float yaw_degrees(const engine::SceneObject& o);

}  // namespace parkade_test
