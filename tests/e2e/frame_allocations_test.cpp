// A steady frame of a level allocates nothing: objects, events, routine frames, ray results
// and key strings are pooled, reserved or built once, and Bullet's collision algorithms come
// from its pool (counted too). Checked over a replay that drives through the level, so
// physics contacts, the UI and the level's components all run.
#include <gtest/gtest.h>

#include "tests/e2e/game_run.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(FrameAllocations, ThreeHundredFramesOfABaslangicReplayAllocateNothingAfterWarmUp) {
    const auto path = e2e::temp_prefs("allocations");
    {
        engine::PrefStore store(path);
        store.set_int("Levelbaslangic", 1);
    }
    e2e::GameRun run(path);
    ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(30);  // start-up: creation sequences, first contacts, pools grow to size
    const test_support::AllocationCounter count;
    const int frames = run.run(300);
    const std::size_t allocations = count.allocations();
    ASSERT_EQ(frames, 300) << "the replay ended early";
    EXPECT_EQ(allocations, 0u) << "heap allocations in 300 steady frames (" << count.bullet_allocations()
                               << " of them Bullet's)";
}

}  // namespace
