/*
 * Drives the same simulated car through a fixed throttle and steering script with and without
 * anti-roll bars, and compares the largest body lean seen in the turn. Both runs build their own
 * engine and world, so bar stiffness is the only difference between them. A separate check reads
 * wheel travel on a car in mid-air, with no ground built.
 */
#include "game/vehicle/anti_roll.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../engine/kit/test_car.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/game_types.h"

namespace {

// Body roll in degrees: how far the car's right axis tips out of the horizontal.
float roll_degrees(const engine::SceneObject& car) {
    // Rounding can leave a unit vector's y just past 1, where asin returns NaN, hence the clamp.
    return glm::degrees(std::asin(std::clamp(car.transform().right().y, -1.0f, 1.0f)));
}

// The test car accelerates down a straight, then turns hard at speed; the steady lean in the
// turn is what the bars fight.
float steady_roll_in_a_fast_turn(float bar_stiffness) {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    eng.add_module(&world);
    parkade_test::build_ground(eng);
    parkade_test::TestCar car = parkade_test::build_test_car(eng);
    if (bar_stiffness > 0.0f) {
        for (int axle = 0; axle < 2; ++axle) {
            auto* bar = car.root->add_component<game::antiroll>();
            // Wheels are stored in pairs by axle: axle 0 takes indices 0 and 1, axle 1 takes 2 and
            // 3.
            bar->WheelL = engine::Handle<engine::WheelCollider>(car.wheels[2 * static_cast<size_t>(axle)]);
            bar->WheelR = engine::Handle<engine::WheelCollider>(car.wheels[2 * static_cast<size_t>(axle) + 1]);
            bar->AntiRollValue = bar_stiffness;
        }
    }
    float peak = 0.0f;
    for (int i = 0; i < 400; ++i) {
        const bool turning = i >= 150;
        car.controller->move(1.0f, turning ? 0.6f : 0.0f, false);
        eng.run_frame();
        // At 0.02 s a frame, steering starts at 3 s and sampling at 5 s, so the lurch of turning
        // in is left out of the peak.
        if (i >= 250) peak = std::max(peak, std::abs(roll_degrees(*car.root)));
    }
    return peak;
}

TEST(AntiRoll, BarsOnBothAxlesReduceBodyRollInAFastTurn) {
    game::register_game_types();
    const float without = steady_roll_in_a_fast_turn(0.0f);
    const float with = steady_roll_in_a_fast_turn(12000.0f);
    std::printf("roll in the turn: %.2f degrees without bars, %.2f with\n", without, with);
    EXPECT_GT(without, 1.0f) << "the fixture must lean noticeably to show anything";
    // With 5 degrees of lean without bars, the barred run must stay under 3.
    EXPECT_LT(with, without * 0.6f);
}

TEST(AntiRoll, TravelReadsFullyExtendedOffTheGround) {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    eng.add_module(&world);
    parkade_test::TestCar car = parkade_test::build_test_car(eng, {0, 5, 0});  // no ground
    eng.run_frame();
    // Starts true so that the final check passes only if the call itself clears it.
    bool grounded = true;
    EXPECT_FLOAT_EQ(game::wheel_travel(*car.wheels[0], grounded), 1.0f);
    EXPECT_FALSE(grounded);
}

}  // namespace
