// The city free drive: the waypoint cars start driving, queue at crossings and keep a steady
// frame free of heap allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "game/traffic/scripted/waypoint_followers.h"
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

// The buses and vans drive the computer cars' lanes, corners included: on a corner of their
// own (a tighter arc than the cars' turning lane) a bus, a van and a car turned side by side
// into one another, and a crossing compared lanes that none of them drove.
TEST(CityTraffic, BusAndVanRoutesLieOnTheCarLanes) {
    e2e::GameRun run(e2e::temp_prefs("city-routes"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("City"));
    std::vector<TrafficSimulation::Segment*> lanes;
    run.engine->find_all(lanes);
    ASSERT_FALSE(lanes.empty());
    // How far a point lies from the nearest lane's centre line, seen from above.
    auto off_the_lanes = [&lanes](glm::vec3 p) {
        float best = 1e9f;
        for (const TrafficSimulation::Segment* lane : lanes) {
            glm::vec3 a, b;
            for (int i = 1; i < lane->waypoint_count(); ++i) {
                if (!lane->waypoint_position(i - 1, a) || !lane->waypoint_position(i, b)) continue;
                const glm::vec2 pa(p.x - a.x, p.z - a.z), ab(b.x - a.x, b.z - a.z);
                const float t = std::clamp(glm::dot(pa, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                best = std::min(best, glm::length(pa - t * ab));
            }
        }
        return best;
    };
    std::vector<game::MoveOnPath*> followers;
    run.engine->find_all(followers);
    int checked = 0;
    for (const game::MoveOnPath* f : followers) {
        const game::EditorPathScript* path = f->PathToFollow.get();
        if (!path || !f->object().compare_tag("Vehicle")) continue;
        // A route away from the streets (the ferry's) has nothing to keep to.
        bool on_the_streets = false;
        for (const engine::ObjectRef& point : path->path_objs)
            on_the_streets |= point.get() && off_the_lanes(point.get()->transform().position()) < 3.0f;
        if (!on_the_streets) continue;
        for (const engine::ObjectRef& point : path->path_objs) {
            ASSERT_TRUE(point.get());
            const glm::vec3 p = point.get()->transform().position();
            EXPECT_LT(off_the_lanes(p), 0.05f) << f->object().name() << " at (" << p.x << ", " << p.z << ")";
            ++checked;
        }
    }
    EXPECT_GT(checked, 100) << "the buses and vans of the City";
}

}  // namespace
