// The city's scripted traffic as shipped: buses and delivery vans loop their routes, stop at the
// stop volumes of red lights and signal at their turns; the volumes follow the crossings' lamps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/traffic/scripted/waypoint_followers.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/stop_volumes.h"
#include "game/vehicle/signal_zone.h"
#include "tests/e2e/game_run.h"

namespace {

// Steps the City for 500 frames with no player input and tallies what its scripted cars, signals
// and stop volumes do. Cars, volumes and signals are collected once after the start, and each
// frame adds to running totals that only have to end above zero. Start positions are kept by index
// to tell afterwards who drove on. Last, each crossing's volumes are compared with its current red
// group.
TEST(CityScriptedTraffic, CarsLoopStopAtRedVolumesAndSignalWhereTheyTurn) {
    e2e::GameRun run(e2e::temp_prefs("city_scripted"));
    run.input.quit_at_end = false;  // no replay: the player's car stands, the traffic drives
    ASSERT_TRUE(run.start("City"));
    std::vector<game::MoveOnPath*> cars;
    run.engine->find_all(cars);
    std::vector<engine::SceneObject*> volumes;
    run.engine->find_all_with_tag("TrafikLambasi", volumes);
    std::vector<TrafficSimulation::StopVolumes*> switches;
    run.engine->find_all(switches);
    std::vector<game::SignalBlink*> signals;
    run.engine->find_all(signals, true);
    ASSERT_GE(cars.size(), 41u) << "at least 40 buses and vans besides the ferry";
    ASSERT_EQ(switches.size(), 4u) << "one switch per light crossing";
    ASSERT_FALSE(signals.empty());
    std::vector<glm::vec3> start;
    for (game::MoveOnPath* c : cars) start.push_back(c->transform().position());

    int stopped_at_red = 0, signalling = 0, volume_switches = 0;
    // Holds each volume's state from the frame before, so that a change can be told from a volume
    // that just stays on.
    std::vector<bool> shown;
    for (engine::SceneObject* v : volumes) shown.push_back(v->active_self());
    for (int frame = 0; frame < 500; ++frame) {
        ASSERT_EQ(run.run(1), 1);
        for (game::MoveOnPath* c : cars) {
            // Only a car whose MoveOnPath is disabled is taken as standing.
            if (c->enabled()) continue;
            // The point lies 6 units ahead of the car's origin, and a volume within 4 of it
            // counts, so one straight ahead matches from 2 to 10 units away.
            const glm::vec3 nose = c->transform().position() + c->transform().forward() * 6.0f;
            for (engine::SceneObject* v : volumes)
                stopped_at_red += v->active_self() && glm::distance(v->transform().position(), nose) < 4.0f;
        }
        // Adds one per active signal and frame: a signal lit for 20 frames adds 20.
        for (game::SignalBlink* s : signals) signalling += s->object().active_in_hierarchy();
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            volume_switches += volumes[i]->active_self() != shown[i];
            shown[i] = volumes[i]->active_self();
        }
    }
    int moved = 0;
    for (std::size_t i = 0; i < cars.size(); ++i)
        moved += glm::distance(cars[i]->transform().position(), start[i]) > 15.0f;
    // For 41 cars the bound is 27 in whole numbers, so at least 28 must have moved; the rest may
    // be waiting.
    EXPECT_GT(moved, static_cast<int>(cars.size()) * 2 / 3) << "most buses and vans drive on along their loops";
    EXPECT_GT(stopped_at_red, 0) << "some car waits at a red stop volume";
    EXPECT_GT(signalling, 0) << "some van signals at a turn";
    EXPECT_GT(volume_switches, 0) << "the volumes follow the lights";

    // The volumes shown are exactly those of each crossing's red group.
    for (TrafficSimulation::StopVolumes* s : switches) {
        // Group 1 requires the first list shown and the second hidden, and group 2 the reverse.
        const int red = s->intersection.get()->currentRedLightsGroup;
        for (engine::ObjectRef& v : s->lightsNbr1Volumes) EXPECT_EQ(v.get()->active_self(), red == 1);
        for (engine::ObjectRef& v : s->lightsNbr2Volumes) EXPECT_EQ(v.get()->active_self(), red == 2);
    }
}

}  // namespace
