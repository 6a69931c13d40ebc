// The player's car in a real level, driven by keys: released brakes at a standstill leave it
// where it stopped.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/keys.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::Key;

// One run per car of the garage (the parameter is its id).
class Standstill : public ::testing::TestWithParam<int> {};

TEST_P(Standstill, ReleasedBrakeLeavesTheCarWhereItStopped) {
    const auto path = e2e::temp_prefs("creep" + std::to_string(GetParam()));
    ASSERT_NO_FATAL_FAILURE(e2e::first_start(path));
    {
        engine::PrefStore store(path);
        store.set_int("CarID", GetParam());
        store.set_int("Car" + std::to_string(GetParam()), 3);
    }
    GameRun run(path);
    std::vector<engine::InputFrame> frames(600);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].dt = 0.02f;
        if (i >= 100 && i < 130) frames[i].keys.set(static_cast<size_t>(Key::W));  // throttle
        if (i >= 130 && i < 310) frames[i].keys.set(static_cast<size_t>(Key::S));  // brake
    }
    run.input.set_frames(frames);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(1);
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    auto* rb = car->get_component<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    const glm::vec3 start = car->transform().position();
    run.run(309);  // a short dash, then held on the brake until well after it stopped
    const glm::vec3 stopped = car->transform().position();
    EXPECT_GT(glm::distance(stopped, start), 0.5f) << "the car never moved";
    EXPECT_LT(glm::length(rb->velocity()), 0.05f) << "the brake did not hold the car";
    run.run(290);  // brake released, no throttle: six seconds
    EXPECT_LT(glm::distance(car->transform().position(), stopped), 0.05f) << "the car crept after the brake";
}

INSTANTIATE_TEST_SUITE_P(Cars, Standstill, ::testing::Range(0, 5));

}  // namespace
