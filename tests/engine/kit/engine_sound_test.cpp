#include "engine/kit/engine_sound.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "test_car.h"

namespace {

using namespace engine;

TEST(EngineSound, RevsFollowSpeedThroughTheGearsAndThePedalAtStandstill) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    eng.add_module(&world);
    parkade_test::build_ground(eng);
    parkade_test::TestCar car = parkade_test::build_test_car(eng);
    auto* sound = car.root->add_component<kit::EngineSound>();
    for (int i = 0; i < 50; ++i) eng.run_frame();
    EXPECT_NEAR(sound->rpm(), sound->idleRpm, 10.0f);
    EXPECT_NEAR(sound->frequency(), sound->idleRpm / 60.0f * 2.0f, 0.5f);  // four cylinders

    // The pedal with the brake on: the engine revs up in place.
    for (int i = 0; i < 50; ++i) {
        car.controller->move(0.0f, 0, true);
        eng.run_frame();
    }
    const float idle = sound->rpm();
    car.controller->move(1.0f, 0, true);
    for (int i = 0; i < 5; ++i) eng.run_frame();
    EXPECT_GT(sound->rpm(), idle + 300.0f);

    // Full throttle away: revs climb through the gears, each change one up.
    int changes = 0, ups = 0;
    float last_rpm = sound->rpm();
    int last_gear = sound->gear();
    for (int i = 0; i < 900; ++i) {
        car.controller->move(1.0f, 0, false);
        eng.run_frame();
        if (sound->gear() != last_gear) {
            ++changes;
            ups += sound->gear() > last_gear;
        }
        EXPECT_LE(sound->rpm(), sound->maxRpm * 1.21f);
        last_gear = sound->gear();
        last_rpm = sound->rpm();
    }
    EXPECT_GE(changes, 3);
    EXPECT_EQ(ups, changes);  // never a change down while speeding up
    EXPECT_GT(last_rpm, sound->idleRpm * 2.0f);
}

}  // namespace
