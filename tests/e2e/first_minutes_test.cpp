// A new player's first minutes on level 0, driven the way a player drives: a short tap of the
// throttle, and the mouse on the on-screen gas pedal.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_frame.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::InputFrame;
using engine::Key;

constexpr float kEndBarrierZ = 21.0f;  // level 0's barrier behind the bay
constexpr float kCarHalfLength = 2.1f;

// The frame helpers fix dt at 0.02 s, the default frame length of GameRun, so frame counts turn
// into seconds: 50 frames are one second.
InputFrame frame() {
    InputFrame f;
    f.dt = 0.02f;
    return f;
}

std::vector<InputFrame> idle(int n) {
    return std::vector<InputFrame>(static_cast<size_t>(n), frame());
}

void append(std::vector<InputFrame>& to, const std::vector<InputFrame>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

class FirstMinutes : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture is a fixture member and is silenced before the first run, so logging stays
        // quiet through SetUp and the test body.
        cap.silence(true);
        path = e2e::temp_prefs("first_minutes");
        // This run is local to SetUp: it is destroyed, and lets go of the store, before the test
        // opens the same path. The test then starts like a later launch on a seeded device.
        GameRun seed(path);
        seed.input.quit_at_end = false;
        ASSERT_TRUE(seed.start("startup"));
        seed.run(30);
    }
    engine::log::Capture cap;
    std::string path;
};

TEST_F(FirstMinutes, AHalfSecondThrottleTapStopsWellBeforeTheEndBarrier) {
    std::vector<InputFrame> frames = idle(10);
    // 25 frames of 0.02 s make the half second. The held state is set on each of them, but
    // keys_down marks the press itself and belongs to the first frame alone.
    for (int i = 0; i < 25; ++i) {
        InputFrame f = frame();
        f.keys.set(static_cast<size_t>(Key::W));
        if (i == 0) f.keys_down.set(static_cast<size_t>(Key::W));
        frames.push_back(f);
    }
    // The release frame has the key in keys_up and no longer in keys, the reverse of the press.
    InputFrame up = frame();
    up.keys_up.set(static_cast<size_t>(Key::W));
    frames.push_back(up);
    // 400 idle frames give the car 8 s to coast to a halt before its speed is checked.
    append(frames, idle(400));

    GameRun run(path);
    run.input.set_frames(frames);
    ASSERT_TRUE(run.start("Baslangic"));
    // 1000 is an upper bound: the replay holds 10 + 25 + 1 + 400 = 436 frames and the run stops
    // when it ends.
    run.run(1000);
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    const float z = car->transform().position().z;
    EXPECT_GT(z, 0.5f) << "the tap moved the car";
    // The front of the car must stay 3 units short of the barrier: z + 2.1 < 18, so z has to be
    // below 15.9.
    EXPECT_LT(z + kCarHalfLength, kEndBarrierZ - 3.0f) << "rolled on towards the barrier";
    EXPECT_LT(glm::length(car->get_component<engine::Rigidbody>()->velocity()), 0.05f) << "still rolling";
    EXPECT_EQ(run.prefs.get_int("TotalCollisions"), 0);
}

TEST_F(FirstMinutes, AMousePressOnTheOnScreenGasPedalDrivesTheCar) {
    // The pedal sits 110 px from the right and 150 px from the bottom of a 1280 x 720 screen.
    const glm::vec2 gas{1280.0f - 110.0f, 150.0f};
    std::vector<InputFrame> frames = idle(10);
    // The pedal is held for 60 frames, or 1.2 s, with the pointer resting on it. As with the key,
    // the press is marked on the first frame alone.
    for (int i = 0; i < 60; ++i) {
        InputFrame f = frame();
        f.mouse_position = gas;
        f.mouse_buttons = 1;
        if (i == 0) f.mouse_down = 1;
        frames.push_back(f);
    }
    InputFrame up = frame();
    up.mouse_position = gas;
    up.mouse_up = 1;
    frames.push_back(up);
    // The tail is short on purpose of the checks below: they look at the car about 0.1 s after the
    // release, not once it has come to rest.
    append(frames, idle(5));

    GameRun run(path);
    run.input.set_frames(frames);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(1000);
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_GT(car->transform().position().z, 2.0f);
    EXPECT_EQ(car->find_child("Neon/GearIndicator/Text")->get_component<engine::Text>()->text, "D");
}

TEST_F(FirstMinutes, ConesHitByTheCarAreKnockedAsideAndStillCount) {
    GameRun run(path);
    ASSERT_TRUE(run.load_replay("replays/Baslangic-0-crash.replay"));
    ASSERT_TRUE(run.start("Baslangic"));
    // Two frames run first so that the starting positions are read from a loaded scene, before the
    // replayed car can reach the cones.
    run.run(2);
    engine::SceneObject* cones = run.engine->find("Level0/Obstacles");
    ASSERT_NE(cones, nullptr);
    std::vector<std::pair<engine::SceneObject*, glm::vec3>> before;
    // The raw pointers are used again after the whole replay, so the cones must stay alive when
    // hit; they may move but not be destroyed.
    for (const auto& c : cones->children()) before.emplace_back(c.get(), c->transform().position());
    run.run(1000);
    int knocked = 0;
    for (const auto& [cone, at] : before) {
        const bool moved = glm::distance(cone->transform().position(), at) > 0.3f;
        // The dot product of the cone's up axis with the world's is the cosine of its tilt, so
        // below 0.8 means leaning more than about 37 degrees.
        const bool tipped = glm::dot(cone->transform().up(), glm::vec3(0, 1, 0)) < 0.8f;
        // The combined condition adds 0 or 1, so a cone that both moved and tipped is counted
        // once.
        knocked += moved || tipped;
    }
    EXPECT_GE(knocked, 2) << "the cones the car hit stayed where they were";
    EXPECT_EQ(run.prefs.get_int("TotalCollisions"), 3);  // a loose cone is still a hit
    EXPECT_TRUE(run.engine->find("HUD/FailedMenu")->active_self());
    EXPECT_EQ(run.engine->find("HUD/FailedMenu/Reason")->get_component<engine::Text>()->text, "Too many hits");
}

}  // namespace
