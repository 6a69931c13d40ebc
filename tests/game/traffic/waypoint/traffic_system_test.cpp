/*
 * Checks the lane network on its own, with no cars: the test for whether a point lies on a lane,
 * the flat list of waypoints, the renaming of a waypoint and the warnings about badly built lanes.
 * Networks come from build_network, which leaves the lanes unlinked. The first three tests call
 * the methods directly without running a frame, while the last needs one because the lanes are
 * checked as the network starts.
 */
#include "game/traffic/waypoint/traffic_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/game_types.h"
#include "waypoint_fixture.h"

namespace {

using namespace TrafficSimulation;

TEST(TrafficNetwork, OnSegmentTestAcceptsAnEllipsoidAroundEachPiece) {
    engine::Engine eng;
    TrafficSystem* ts = waypoint_test::build_network(
        eng, {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}}, {{10, 0, 0}, {10, 0, 10}, {20, 0, 10}}});
    // A point is on a piece when its distances to the two ends add up to less than the piece's
    // length plus this threshold. At (5, 0, 0.7) each distance is about 5.0488, so the sum exceeds
    // 10 by 0.0975 and passes. The accepted width therefore grows with the length of the piece.
    ts->segDetectThresh = 0.1f;
    struct Case {
        int lane;
        glm::vec3 p;
        bool on;
    } cases[] = {
        {0, {5, 0, 0.7f}, true},    // excess about 0.0975
        {0, {5, 0, 0.72f}, false},  // excess about 0.1031
        {0, {5, 0.7f, 0}, true},    // height counts like a sideways offset
        {0, {10, 0, 0}, true},      // exactly on a waypoint
        {0, {11, 0, 0}, false},     // beyond the end: excess 2
        {2, {10, 0, 0}, true},      // the same point on the lane that starts there
        {2, {15, 0, 10.5f}, true},  // on the second piece
        {1, {0, 0, 0}, false},      // a single waypoint is never a lane piece
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ts->segment(c.lane)->IsOnSegment(c.p), c.on)
            << "lane " << c.lane << " point (" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")";
    }
}

TEST(TrafficNetwork, AllWaypointsComeLaneByLaneInDrivingOrder) {
    engine::Engine eng;
    EXPECT_TRUE(waypoint_test::build_network(eng, {})->GetAllWaypoints().empty());
    TrafficSystem* ts = waypoint_test::build_network(eng, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}}});
    const std::vector<Waypoint*> all = ts->GetAllWaypoints();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->transform().position().x, 0.0f);
    EXPECT_EQ(all[1]->transform().position().x, 1.0f);
    EXPECT_EQ(all[2]->transform().position().x, 2.0f);
}

TEST(TrafficNetwork, RefreshRenamesAndTagsTheWaypoint) {
    engine::Engine eng;
    TrafficSystem* ts = waypoint_test::build_network(eng, {{{0, 0, 0}, {1, 0, 0}}});
    Waypoint* w = ts->GetAllWaypoints()[1];
    // The waypoint is second in its lane, so the 7 in its new name can only come from the
    // argument.
    w->Refresh(7, ts->segment(0));
    EXPECT_EQ(w->object().name(), "Waypoint-7");
    EXPECT_TRUE(w->object().compare_tag("Waypoint"));
    EXPECT_EQ(w->GetVisualPos().y, 0.5f);
}

TEST(TrafficNetwork, BrokenLanesAreReportedAndTheNetworkKeepsRunning) {
    game::register_game_types();
    engine::log::Capture log;
    engine::Engine eng;
    waypoint_test::build_network(eng, {{{0, 0, 0}, {10, 0, 0}}, {{20, 0, 0}}});
    eng.run_frame();
    int dead_ends = 0, single = 0;
    for (const std::string& l : log.lines()) {
        dead_ends += l.find("ends with no next lane") != std::string::npos;
        single += l.find("single waypoint") != std::string::npos;
    }
    // Neither lane has a next lane, so both count as dead ends. The second also has a single
    // waypoint, so it is reported twice, once for each fault.
    EXPECT_EQ(dead_ends, 2);
    EXPECT_EQ(single, 1);
}

}  // namespace
