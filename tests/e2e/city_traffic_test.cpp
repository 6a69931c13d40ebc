// The city free drive: the waypoint cars start driving, queue at crossings and keep a steady
// frame free of heap allocations.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "tests/e2e/game_run.h"
#include "tests/support/allocation_counter.h"

namespace {

using TrafficSimulation::Status;
using TrafficSimulation::VehicleAI;

TEST(CityTraffic, CarsDriveQueueAtCrossingsAndSteadyFramesAllocateNothing) {
    e2e::GameRun run(e2e::temp_prefs("city"));
    run.input.quit_at_end = false;  // no replay: the player's car stands, the traffic drives
    ASSERT_TRUE(run.start("City"));
    std::vector<VehicleAI*> cars;
    run.engine->find_all(cars);
    ASSERT_GE(cars.size(), 60u);
    std::vector<glm::vec3> start;
    for (VehicleAI* c : cars) start.push_back(c->transform().position());

    run.run(60);  // start-up: placement, first contacts, pools grow to size
    const test_support::AllocationCounter count;
    int stopped_seen = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(run.run(1), 1);
        for (VehicleAI* c : cars) stopped_seen += c->vehicleStatus == Status::STOP;
    }
    EXPECT_EQ(count.allocations(), 0u) << "heap allocations in 300 steady city frames";

    int moved = 0;
    for (size_t i = 0; i < cars.size(); ++i) moved += glm::distance(cars[i]->transform().position(), start[i]) > 10.0f;
    EXPECT_GT(moved, static_cast<int>(cars.size()) / 2) << "most cars drive off along their lanes";
    EXPECT_GT(stopped_seen, 0) << "some car waits at a crossing";
    std::vector<TrafficSimulation::Intersection*> crossings;
    run.engine->find_all(crossings);
    EXPECT_GE(crossings.size(), 6u);
}

}  // namespace
