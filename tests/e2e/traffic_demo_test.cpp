// The scripted traffic demo as shipped: every car and prop loops on its own, and a steady
// frame of it allocates nothing (sensor waits are pooled routine frames).
#include <gtest/gtest.h>

#include "tests/e2e/game_run.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(TrafficDemo, ThreeHundredFramesOfScriptedTrafficAllocateNothingAfterWarmUp) {
    e2e::GameRun run(e2e::temp_prefs("traffic_demo"));
    run.input.quit_at_end = false;  // no replay: the traffic drives on its own
    ASSERT_TRUE(run.start("TrafficDemo"));
    run.run(200);  // first overlaps, the first stops and waits
    const test_support::AllocationCounter count;
    const int frames = run.run(300);
    const std::size_t allocations = count.allocations();
    ASSERT_EQ(frames, 300);
    EXPECT_EQ(allocations, 0u) << "heap allocations in 300 steady frames";
}

}  // namespace
