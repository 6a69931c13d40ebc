/*
 * Runs coroutine routines and delayed calls on a component inside a real engine and checks in
 * which frame they resume. The routines append a word to a shared list as they pass their waits,
 * so order and timing can be read from that list. Tests start a routine, step whole frames through
 * the fixture and compare the list or ask the scheduler about the handle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::EngineOptions;
using engine::Routine;

class Sequencer : public engine::Component {
public:
    std::vector<std::string> marks;
    Routine game_wait() {
        marks.push_back("begin");
        co_await engine::wait_seconds(1.0);
        marks.push_back("game");
    }
    Routine real_wait() {
        co_await engine::wait_seconds_realtime(1.0);
        marks.push_back("real");
    }
    Routine frames() {
        co_await engine::wait_next_frame();
        marks.push_back("next");
        co_await engine::wait_fixed_update();
        marks.push_back("fixed");
        co_await engine::wait_end_of_frame();
        marks.push_back("eof");
    }
    bool flag = false;
    Routine until() {
        // The predicate captures the component rather than the flag's value, so a later write to
        // the flag is seen.
        co_await engine::wait_until([this] { return flag; });
        marks.push_back("until");
    }
};

struct RoutineTest : ::testing::Test {
    // A frame advances real time by 0.1 s here, so a one-second wait can be counted as ten frames.
    Engine eng{EngineOptions{.fixed_dt = 0.1f}};
    Sequencer* seq = nullptr;
    void SetUp() override { seq = eng.create_object("S")->add_component<Sequencer>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.run_frame();
    }
};

TEST_F(RoutineTest, GameTimeWaitsStopAtSpeedZeroWhileRealTimeWaitsGoOn) {
    seq->start_routine(seq->game_wait());
    seq->start_routine(seq->real_wait());
    EXPECT_EQ(seq->marks, std::vector<std::string>{"begin"});  // runs up to its first wait at once
    eng.time().time_scale = 0.0f;
    frames(20);  // 2 real seconds
    EXPECT_EQ(seq->marks, (std::vector<std::string>{"begin", "real"}));
    eng.time().time_scale = 1.0f;
    // Game time stood still during the twenty frames above, so nine frames give 0.9 s, short of
    // 1.0, and the tenth completes the wait.
    frames(9);
    EXPECT_EQ(seq->marks.size(), 2u);
    frames(1);
    EXPECT_EQ(seq->marks.back(), "game");
}

TEST_F(RoutineTest, SpeedZeroStopsPhysicsStepsAndFrameTime) {
    eng.time().time_scale = 0.0f;
    const double fixed_before = eng.time().fixed_time;
    frames(5);
    EXPECT_EQ(eng.time().delta_time, 0.0f);
    EXPECT_EQ(eng.time().fixed_time, fixed_before);
    EXPECT_NEAR(eng.time().realtime_since_startup, 0.5, 1e-6);
}

TEST_F(RoutineTest, FrameFixedAndEndOfFrameWaits) {
    seq->start_routine(seq->frames());
    EXPECT_TRUE(seq->marks.empty());
    frames(1);
    EXPECT_EQ(seq->marks, std::vector<std::string>{"next"});
    // The first frame resumed the routine too late for its own fixed step, so that wait and the
    // end-of-frame wait are both served in the second.
    frames(1);
    EXPECT_EQ(seq->marks, (std::vector<std::string>{"next", "fixed", "eof"}));
}

TEST_F(RoutineTest, RoutineStopsWithHandleDisableAndDestroy) {
    seq->flag = false;
    auto h = seq->start_routine(seq->until());
    EXPECT_TRUE(eng.scheduler().running(h));
    seq->stop_routine(h);
    EXPECT_FALSE(eng.scheduler().running(h));

    h = seq->start_routine(seq->until());
    seq->set_enabled(false);
    EXPECT_FALSE(eng.scheduler().running(h));
    // Needed before the next start, since a disabled component refuses routines.
    seq->set_enabled(true);

    h = seq->start_routine(seq->until());
    seq->object().destroy();
    // Destruction is checked after a frame, whereas stopping and disabling show at once.
    frames(1);
    EXPECT_FALSE(eng.scheduler().running(h));
    EXPECT_EQ(eng.scheduler().count(), 0u);
}

TEST_F(RoutineTest, WaitUntilResumesWhenThePredicateHolds) {
    seq->start_routine(seq->until());
    frames(3);
    EXPECT_TRUE(seq->marks.empty());
    seq->flag = true;
    frames(1);
    EXPECT_EQ(seq->marks, std::vector<std::string>{"until"});
}

TEST_F(RoutineTest, DelayedAndRepeatingCalls) {
    int once = 0, repeated = 0;
    seq->invoke([&] { ++once; }, 0.5f);
    // First call after 0.2 s, then every 0.3 s; the fourth would fall at 1.1 s, past the ten
    // frames.
    seq->invoke([&] { ++repeated; }, 0.2f, 0.3f);
    frames(10);  // 1.0 s: repeats at 0.2, 0.5, 0.8
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
}

TEST_F(RoutineTest, NoRoutineStartsOnADisabledComponent) {
    seq->set_enabled(false);
    // The refused start returns a handle that tests false, and the body does not run even to its
    // first wait.
    EXPECT_FALSE(seq->start_routine(seq->game_wait()));
    EXPECT_TRUE(seq->marks.empty());
}

}  // namespace
