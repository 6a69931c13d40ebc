// The city-street levels of pack 3 (levels 9 and 10, indexes 8 and 9): their traffic costs
// nothing while another level is played, stops for the player's car, counts a hit when it
// touches it, and the autopilot's route waits for a gap before it pulls out.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "game/parking/parking_manager.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/scripted/waypoint_followers.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "game/vehicle/autopilot.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// Where the levels' streets lie in the scene (their blocks' origins).
glm::vec3 street_origin(int level) {
    // Index 8 lies at z 260 and whatever else is passed gets 520, so the function is meant for
    // indexes 8 and 9 alone.
    return level == 8 ? glm::vec3(0, 0, 260) : glm::vec3(0, 0, 520);
}

// Opens scene "3" at a chosen level. A first start seeds a fresh store, the store is then edited
// on disk, and a second start reads it. Each step is closed before the next opens the file, so the
// order of the blocks matters.
struct StreetRun {
    explicit StreetRun(const std::string& name, int level) : path(e2e::temp_prefs("street_" + name)) {
        {
            GameRun first(path);
            first.input.quit_at_end = false;
            engine::log::Capture cap;
            cap.silence(true);
            first.start("startup");
            first.run(30);
        }
        {
            engine::PrefStore store(path);
            store.set_int("tepu3", level);
            // The stored value is one above the index: 9 for index 8.
            store.set_int("Level3", level + 1);
        }
        // The run is held by pointer because it may be built only after the store has been edited,
        // too late for the initialiser list.
        run = std::make_unique<GameRun>(path);
        run->input.quit_at_end = false;
        // A constructor cannot use ASSERT, so the result is kept and the tests assert it before
        // they touch the scene.
        started = run->start("3");
        route = run->engine->find("Level" + std::to_string(level) + "/Route");
    }
    engine::SceneObject* car() const { return run->engine->find_with_tag("Player"); }
    game::ParkingManager3* manager() const { return run->engine->find_first<game::ParkingManager3>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run->runtime->run_frame();
    }
    // Puts the player's car at `at` (world), facing `yaw` degrees, at rest; its autopilot then
    // holds the brake there.
    void park_car_at(glm::vec3 at, float yaw) {
        // `at` is a ground point; the car is set 0.6 above it. Both velocities are cleared because
        // moving the transform alone would leave the body with its old motion.
        engine::SceneObject* c = car();
        c->transform().set_position(at + glm::vec3(0, 0.6f, 0));
        c->transform().set_rotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        auto* body = c->get_component<engine::Rigidbody>();
        body->set_velocity(glm::vec3(0));
        body->set_angular_velocity(glm::vec3(0));
        auto* pilot = route->get_component<game::Autopilot>();
        // Route points are in the route's own space, so the world point is converted first; the w
        // of 1 makes the translation count.
        const glm::vec3 local = route->transform().world_to_local() * glm::vec4(at, 1.0f);
        // The route becomes a single point under the car, stored as local x and z, so driving it
        // leads nowhere else.
        pilot->route = {glm::vec3(local.x, local.z, 0)};
        pilot->Drive();
    }
    std::string path;
    std::unique_ptr<GameRun> run;
    bool started = false;
    engine::SceneObject* route = nullptr;
};

// Every traffic participant of the active scene with its kind.
std::vector<std::pair<std::string, engine::SceneObject*>> traffic(engine::Engine& eng) {
    std::vector<std::pair<std::string, engine::SceneObject*>> out;
    std::vector<TrafficSimulation::VehicleAI*> cars;
    std::vector<game::WaypointController*> followers;
    std::vector<Quenlor::Agent*> agents;
    eng.find_all(cars);
    eng.find_all(followers);
    eng.find_all(agents);
    for (auto* c : cars) out.emplace_back("waypoint car", &c->object());
    for (auto* f : followers) out.emplace_back("scripted follower", &f->object());
    for (auto* a : agents) {
        // Both kinds derive from Agent and come out of one search, so the cast tells them apart:
        // an agent that is not a Vehicle is listed as a pedestrian.
        out.emplace_back(dynamic_cast<Quenlor::Vehicle*>(a) ? "road-network car" : "pedestrian", &a->object());
    }
    return out;
}

TEST(StreetLevels, TheirTrafficNeitherRunsNorLoadsWhileAnotherLevelIsPlayed) {
    StreetRun s("other_level", 0);
    ASSERT_TRUE(s.started);
    s.frames(60);
    EXPECT_TRUE(traffic(*s.run->engine).empty());
    // The navigation world itself must exist, so that the null mesh below means nothing was loaded
    // rather than no navigation at all.
    ASSERT_NE(s.run->engine->nav(), nullptr);
    EXPECT_EQ(s.run->engine->nav()->mesh(), nullptr) << "no navigation mesh is loaded";
}

// The player's car stands in a lane (block coordinates, facing the way the lane goes), or half
// in it beside the parked cars; within 40 s a queue of the kind that drives there forms behind
// it, and in 20 s more nothing touches or pushes it.
struct QueueCase {
    const char* name;
    int level;
    // The second component is z, not height: {1.75, -50} at level index 8 is world (1.75, 0, 210).
    glm::vec2 at;
    // Degrees about the vertical axis: 0 faces +z and 180 faces -z.
    float yaw;
    // Must match one of the strings that traffic() gives out, or no vehicle is ever considered.
    const char* kind;  // the kind that must queue
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const QueueCase& c, std::ostream* os) {
    *os << c.name;
}

class Queue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(Queue, TrafficStopsBehindThePlayersCarAndNeverTouchesIt) {
    const QueueCase& c = GetParam();
    StreetRun s(std::string("queue_") + c.name, c.level);
    ASSERT_TRUE(s.started);
    s.frames(2);
    const glm::vec3 at = street_origin(c.level) + glm::vec3(c.at.x, 0, c.at.y);
    s.park_car_at(at, c.yaw);
    // The opposite of the car's facing: yaw 0 gives (0, 0, -1) and yaw 180 gives (0, 0, 1).
    const glm::vec3 back = glm::vec3(-std::sin(glm::radians(c.yaw)), 0, -std::cos(glm::radians(c.yaw)));
    bool queued = false;
    for (int second = 0; second < 40 && !queued; ++second) {
        // Positions are noted before each simulated second of 50 frames, so that a vehicle
        // standing still can be told from one driving past.
        std::vector<std::pair<engine::SceneObject*, glm::vec3>> before;
        for (auto& [kind, o] : traffic(*s.run->engine)) {
            if (kind == c.kind) before.emplace_back(o, o->transform().position());
        }
        s.frames(50);
        for (auto& [o, was] : before) {
            const glm::vec3 now = o->transform().position();
            const glm::vec3 d = now - at;
            const float behind = glm::dot(d, back);
            const float aside = glm::length(d - back * behind);
            // The offset is split into a part along `back` and the rest. At yaw 0, a bus at offset
            // (0.3, 0, -5) is 5 behind and 0.3 aside, so it counts once it moves less than 0.05 in
            // that second.
            if (behind > 2.0f && behind < 20.0f && aside < 2.0f && glm::distance(now, was) < 0.05f) queued = true;
        }
    }
    EXPECT_TRUE(queued) << "no " << c.kind << " stood in a queue behind the car";
    s.frames(1000);
    ASSERT_NE(s.manager(), nullptr);
    EXPECT_EQ(s.manager()->CollisionCount, 0) << "the queue never touched the car";
    // The reference point includes the 0.6 that park_car_at added; the tolerance leaves room for
    // the car to settle.
    EXPECT_LT(glm::distance(s.car()->transform().position(), at + glm::vec3(0, 0.6f, 0)), 0.5f)
        << "the car was not pushed";
}

// clang-format off
const QueueCase kQueues[] = {
    {"WaypointCarsNorthbound", 8, {1.75f, -50}, 0, "waypoint car"},
    {"BusNorthbound", 9, {1.75f, -38}, 0, "scripted follower"},
    {"BusHalfInTheLane", 9, {3.2f, -24}, 0, "scripted follower"},
    {"RoadNetworkCarsSouthbound", 8, {-1.75f, 10}, 180, "road-network car"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(StreetLevels, Queue, ::testing::ValuesIn(kQueues),
                         [](const ::testing::TestParamInfo<QueueCase>& i) { return std::string(i.param.name); });

TEST(StreetLevels, TouchingAnyKindOfTrafficCountsAHit) {
    const char* kinds[] = {"waypoint car", "scripted follower", "road-network car", "pedestrian"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        // A new run for each kind starts the collision count afresh, so a hit from one kind cannot
        // pass for another's.
        StreetRun s(std::string("hit_") + kind, 8);
        ASSERT_TRUE(s.started);
        s.frames(100);
        engine::SceneObject* target = nullptr;
        for (auto& [k, o] : traffic(*s.run->engine)) {
            if (k == kind) target = o;
        }
        ASSERT_NE(target, nullptr);
        // Beside it, its right side half a metre into the car.
        const engine::Transform& t = target->transform();
        // Turns the forward direction a quarter turn on the ground plane: forward (0, 0, 1) gives
        // right (1, 0, 0).
        const glm::vec3 right = glm::normalize(glm::vec3(t.forward().z, 0, -t.forward().x));
        const float reach = std::string(kind) == "pedestrian" ? 0.8f : 1.3f;
        const glm::vec3 at = t.position() + right * reach;
        engine::SceneObject* c = s.car();
        // Only x and z come from the target; the height is the player's own.
        c->transform().set_position(glm::vec3(at.x, 0.6f, at.z));
        c->transform().set_rotation(t.rotation());
        c->get_component<engine::Rigidbody>()->set_velocity(glm::vec3(0));
        s.frames(10);
        // The overlap can last for several of the ten frames but must be counted once.
        EXPECT_EQ(s.manager()->CollisionCount, 1);
    }
}

TEST(StreetLevels, TheAutopilotWaitsForTheBusToLeaveItsStopBeforeItPullsOut) {
    StreetRun s("wait", 9);
    ASSERT_TRUE(s.started);
    auto* pilot = s.route->get_component<game::Autopilot>();
    s.frames(1);
    std::vector<game::RouteWait*> waits;
    s.route->get_components_in_children(waits);
    ASSERT_EQ(waits.size(), 3u);
    const engine::Rigidbody* body = s.car()->get_component<engine::Rigidbody>();
    pilot->Drive();
    int held_while_occupied = 0;
    // Target index 0 means the pilot has not passed its first route point. The limit of 6000
    // frames is two minutes at 50 frames a second.
    for (int frame = 0; frame < 6000 && pilot->target_index() == 0; ++frame) {
        s.frames(1);
        bool occupied = false;
        for (auto* w : waits) occupied |= w->occupied(body);
        if (pilot->target_index() == 0 && occupied) ++held_while_occupied;
        // This holds on just one frame, the one where the index first leaves 0, because the loop
        // then ends.
        if (pilot->target_index() > 0) {
            EXPECT_FALSE(occupied) << "it pulls out with every box clear";
        }
    }
    EXPECT_GT(pilot->target_index(), 0u) << "it goes at last";
    // More than 100 frames is over two seconds of real waiting. Without this check the test would
    // also pass if the boxes had been empty from the start.
    EXPECT_GT(held_while_occupied, 100) << "it waited for a gap";
}

}  // namespace
