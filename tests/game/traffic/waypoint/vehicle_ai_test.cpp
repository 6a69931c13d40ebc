#include "game/traffic/waypoint/vehicle_ai.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../../engine/kit/test_car.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "game/game_types.h"
#include "game/traffic/waypoint/intersection.h"
#include "waypoint_fixture.h"

namespace {

using namespace TrafficSimulation;
using waypoint_test::AiCar;

// One car at the start of a long straight lane along +z, on flat ground.
struct Road {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    TrafficSystem* ts = nullptr;
    AiCar car;
    Road() {
        game::register_game_types();
        eng.add_module(&world);
        parkade_test::build_ground(eng);
        ts = waypoint_test::build_network(eng, {{{0, 0.55f, 0}, {0, 0.55f, 50}, {0, 0.55f, 100}, {0, 0.55f, 150}}});
        ts->collisionLayers = {"Obstacle"};
        car = waypoint_test::build_ai_car(eng, ts, {0, 0.55f, 0.5f});
    }
    // A 1 m cube whose near face lies `d` ahead of the car's ray anchor; a "car" carries a
    // WheelDrive heading `yaw` degrees with the given speed cap.
    engine::SceneObject* obstacle(float d, bool is_car, float yaw = 0.0f, float other_cap = 50.0f) {
        engine::SceneObject* o = eng.create_object(is_car ? "OtherCar" : "Crate");
        o->set_layer(engine::layers::from_name(is_car ? "AutonomousVehicle" : "Obstacle"));
        o->transform().set_position(car.root->transform().position() + glm::vec3(0, 0.3f, 2.2f + d + 0.5f));
        o->transform().set_euler_angles({0, yaw, 0});
        o->add_component<engine::BoxCollider>()->size = {1, 1, 1};
        if (is_car) o->add_component<WheelDrive>()->maxSpeed = other_cap;
        return o;
    }
};

TEST(VehicleAI, RayFanDecidesThrottleBrakeAndSpeedCapByHitDistance) {
    // A scripted car is a body tagged "Vehicle" without a WheelDrive.
    enum Kind { None, Crate, SameWay, Crossing, ScriptedAhead, ScriptedAcross };
    struct Case {
        const char* what;
        Kind kind;
        float d;
        float other_cap;
        Status status;
        float cap;    // km/h after the decision
        float motor;  // rear-wheel motor torque: maxTorque (300) x throttle
        float brake;  // rear-wheel brake torque
    } cases[] = {
        {"clear road", None, 0, 50, Status::GO, 50, 300, 0},
        {"obstacle beyond slow-down range", Crate, 4.5f, 50, Status::GO, 50, 300, 0},
        {"obstacle inside slow-down range", Crate, 3, 50, Status::GO, 50, 150, 0},
        {"obstacle inside emergency range", Crate, 1.5f, 50, Status::GO, 25, 0, 30000},
        {"slower car ahead, same way", SameWay, 3, 30, Status::GO, 28.2f, 150, 0},
        {"slower car ahead, too close", SameWay, 1.5f, 30, Status::GO, 14.1f, 0, 30000},
        {"crossing car close ahead backs away", Crossing, 1.5f, 50, Status::GO, 25, -90, 0},
        {"scripted car close ahead, same way: brakes", ScriptedAhead, 1.5f, 50, Status::GO, 25, 0, 30000},
        {"scripted car close across the nose backs away", ScriptedAcross, 1.5f, 50, Status::GO, 25, -90, 0},
        {"slow-down status", None, 0, 50, Status::SLOW_DOWN, 50, 90, 0},
        {"slow-down status near an obstacle", Crate, 3, 50, Status::SLOW_DOWN, 50, 150, 0},
        {"stop status", Crate, 3, 50, Status::STOP, 5, 0, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Road road;
        const bool scripted = c.kind == ScriptedAhead || c.kind == ScriptedAcross;
        if (c.kind != None) {
            const float yaw = c.kind == Crossing || c.kind == ScriptedAcross ? 90.0f : 0.0f;
            engine::SceneObject* o = road.obstacle(c.d, c.kind == SameWay || c.kind == Crossing, yaw, c.other_cap);
            if (scripted) o->set_tag("Vehicle");
        }
        road.eng.run_frame();  // placement, and the physics world learns the colliders
        road.car.ai->vehicleStatus = c.status;
        road.car.ai->MoveVehicle();
        EXPECT_NEAR(road.car.drive->maxSpeed, c.cap, 0.05f);
        EXPECT_NEAR(road.car.rear_left->motor_torque, c.motor, 0.01f);
        EXPECT_EQ(road.car.rear_left->brake_torque, c.brake);
    }
}

TEST(VehicleAI, FanCastsSevenRaysAndTheLeftmostHitDecides) {
    Road road;
    // Two thin posts: a far one that only the leftmost ray (-6 degrees) meets, and a near one
    // that only the middle ray meets.
    auto post = [&](const char* name, glm::vec3 at) {
        engine::SceneObject* o = road.eng.create_object(name);
        o->set_layer(engine::layers::from_name("Obstacle"));
        o->transform().set_position(at);
        o->add_component<engine::BoxCollider>()->size = {0.04f, 1, 0.04f};
        return o;
    };
    post("Crate", {0, 0.85f, 0.5f + 2.2f + 1.0f});
    engine::SceneObject* left = post("LeftPost", {-0.41f, 0.85f, 0.5f + 2.2f + 3.9f});
    road.eng.run_frame();
    float d = 0;
    EXPECT_EQ(road.car.ai->GetDetectedObstacles(d), left);
    EXPECT_GT(d, 3.5f);

    road.car.ai->raySpacing = 0;  // a zero spacing casts one ray instead of looping for ever
    EXPECT_EQ(road.car.ai->GetDetectedObstacles(d)->name(), "Crate");
    road.car.ai->raysNumber = -6;  // a negative fan casts nothing
    road.car.ai->raySpacing = 2;
    EXPECT_EQ(road.car.ai->GetDetectedObstacles(d), nullptr);
    EXPECT_EQ(d, -1.0f);
}

TEST(VehicleAI, SpeedIsHeldAtTheCapInTheCarsUnit) {
    for (auto [unit, limit] : {std::pair{UnitType::KMH, 13.89f}, std::pair{UnitType::MPH, 22.35f}}) {
        Road road;
        road.car.drive->unitType = unit;
        road.car.drive->downForce = 0;
        road.eng.run_frame();
        road.car.root->get_component<engine::Rigidbody>()->set_velocity({0, 0, 40});
        road.car.drive->Move(0, 0, 0);
        EXPECT_NEAR(glm::length(road.car.root->get_component<engine::Rigidbody>()->velocity()), limit, 0.01f);
    }
}

TEST(VehicleAI, LaneEndsLeadToARandomNextLaneOrToLaneZero) {
    engine::Engine eng;
    // Lane 0 runs along +z and leads on to lane 1 (one point); lane 1 leads nowhere.
    TrafficSystem* ts = waypoint_test::build_network(eng, {{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 20}}});
    ts->segment(0)->nextSegments.emplace_back(ts->segment(1));
    AiCar car = waypoint_test::build_ai_car(eng, ts, {0, 0, 1});
    eng.run_frame();
    EXPECT_EQ(car.ai->currentTarget, (Target{0, 1}));
    EXPECT_EQ(car.ai->futureTarget, (Target{1, 0}));

    // Each step puts the car on its current waypoint, so exactly one waypoint is passed.
    auto reach_current = [&] {
        glm::vec3 p;
        ts->segment(car.ai->currentTarget.segment)->waypoint_position(car.ai->currentTarget.waypoint, p);
        car.root->transform().set_position(p - glm::vec3(0, 0, 0.5f));
        car.ai->WaypointChecker();
    };
    reach_current();
    EXPECT_EQ(car.ai->currentTarget, (Target{1, 0}));
    EXPECT_EQ(car.ai->pastTargetSegment, 0);
    EXPECT_EQ(car.ai->futureTarget, (Target{0, 0})) << "a lane with no next lane continues on lane 0";
    reach_current();
    EXPECT_EQ(car.ai->currentTarget, (Target{0, 0}));
    EXPECT_EQ(car.ai->pastTargetSegment, 1);
}

TEST(VehicleAI, PauseToggleFreezesEveryCarAndResumesFromTheSameState) {
    Road road;
    auto* toggle = road.eng.create_object("Pause")->add_component<Deactivate>();
    for (int i = 0; i < 100; ++i) road.eng.run_frame();
    const float z_moving = road.car.root->transform().position().z;
    ASSERT_GT(z_moving, 2.0f) << "the car drives off along its lane";
    road.car.ai->vehicleStatus = Status::SLOW_DOWN;

    toggle->Toggle();
    const Target current = road.car.ai->currentTarget, future = road.car.ai->futureTarget;
    const glm::vec3 at = road.car.root->transform().position();
    AiCar late = waypoint_test::build_ai_car(road.eng, road.ts, {10, 0.55f, 0});
    for (int i = 0; i < 50; ++i) road.eng.run_frame();
    EXPECT_FALSE(road.car.root->active_self());
    EXPECT_TRUE(late.root->active_self()) << "cars made after the toggle are never paused";
    EXPECT_EQ(road.car.root->transform().position(), at);

    toggle->Toggle();
    EXPECT_TRUE(road.car.root->active_self());
    EXPECT_EQ(road.car.ai->vehicleStatus, Status::SLOW_DOWN);
    EXPECT_EQ(road.car.ai->currentTarget, current);
    EXPECT_EQ(road.car.ai->futureTarget, future);
    for (int i = 0; i < 50; ++i) road.eng.run_frame();
    EXPECT_GT(road.car.root->transform().position().z, at.z) << "it drives on after the resume";
}

}  // namespace

namespace {

// Pressed against something its rays do not see (a car it touches has its ray anchor inside;
// here a wall on a layer the rays leave out), a car used to push for ever: it backs out, and
// then drives at it again.
TEST(VehicleAI, ACarPressedAgainstWhatItsRaysMissBacksOutAndTriesAgain) {
    Road road;
    engine::SceneObject* wall = road.eng.create_object("Wall");  // Default layer: not on the ray mask
    wall->transform().set_position({0, 1, 12});
    wall->add_component<engine::BoxCollider>()->size = {6, 2, 1};
    float nearest = 1e9f, furthest_back = -1e9f;
    bool backed = false, returned = false;
    for (int i = 0; i < 600; ++i) {
        road.eng.run_frame();
        const float z = road.car.root->transform().position().z;
        if (!backed) {
            nearest = std::max(nearest == 1e9f ? z : nearest, z);
            backed = z < nearest - 1.0f;
            furthest_back = z;
        } else {
            furthest_back = std::min(furthest_back, z);
            returned = returned || z > furthest_back + 0.5f;
        }
    }
    EXPECT_GT(nearest, 8.0f) << "the car reached the wall";
    EXPECT_TRUE(backed) << "the car backed out from the wall (closest at z " << nearest << ")";
    EXPECT_TRUE(returned) << "and drove at it again";
}

// Knocked onto its roof (a bus squeezing it against another car did that in the city), a car
// used to lie there for good, wheels in the air, blocking its lane: after 2 s it is set back on
// its wheels where it lay, facing the way it was, and drives on.
TEST(VehicleAI, ACarKnockedOntoItsRoofIsSetBackOnItsWheelsAndDrivesOn) {
    Road road;
    road.eng.run_frame();
    road.car.root->transform().set_position({0, 1.2f, 5});
    road.car.root->transform().set_euler_angles({0, 20, 180});
    const auto up_y = [&] { return (road.car.root->transform().rotation() * glm::vec3(0, 1, 0)).y; };
    for (int i = 0; i < 90; ++i) road.eng.run_frame();  // 1.8 s on its roof
    EXPECT_LT(up_y(), 0.0f) << "not before 2 s";
    EXPECT_EQ(road.car.rear_left->motor_torque, 0.0f) << "no driving while tipped over";
    for (int i = 0; i < 20; ++i) road.eng.run_frame();
    EXPECT_GT(up_y(), 0.95f);
    const glm::vec3 f = road.car.root->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 20.0f, 3.0f) << "keeps its heading";
    const glm::vec3 righted = road.car.root->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(righted.x, righted.z), glm::vec2(0, 5)), 1.0f) << "where it lay";
    for (int i = 0; i < 150; ++i) road.eng.run_frame();
    EXPECT_GT(road.car.root->transform().position().z, righted.z + 2.0f) << "drives on";
    EXPECT_GT(up_y(), 0.95f);
}

}  // namespace

namespace {

// A player's car standing half in the lane, beside the line the car drives: the fan (6 degrees
// either side of the nose) passed beside it until the bumpers touched, and braking from the
// emergency distance alone slid into one standing in the middle. The car stops short of it
// in both cases, and passes a car standing clear of its lane.
TEST(VehicleAI, StopsForAPlayerStandingHalfInItsLaneAndNeverPushesIt) {
    struct Case {
        float offset;  // of the player's car from the lane's middle
        bool stops;
    } cases[] = {{1.3f, true}, {1.75f, true}, {0.0f, true}, {2.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Road road;
        // The city's tuning.
        road.car.ai->raycastLength = 7;
        road.car.ai->emergencyBrakeThresh = 2.5f;
        road.car.ai->slowDownThresh = 5.5f;
        road.car.drive->maxSpeed = 40;
        road.car.drive->steeringSpeedMax = 14;
        road.eng.run_frame();
        road.car.ai->initMaxSpeed = 40;
        engine::SceneObject* player = road.eng.create_object("PlayerCar");
        player->set_tag("Player");
        player->set_layer(engine::layers::from_name("Obstacle"));
        player->transform().set_position({c.offset, 0.6f, 30});
        player->add_component<engine::Rigidbody>()->mass = 1200;
        player->add_component<engine::BoxCollider>()->size = {1.8f, 1.1f, 4.2f};
        const float rear = 30 - 2.1f;
        for (int i = 0; i < 750; ++i) road.eng.run_frame();
        const float front = road.car.root->transform().position().z + 2.1f;
        EXPECT_NEAR(player->transform().position().x, c.offset, 0.02f) << "never pushed";
        EXPECT_NEAR(player->transform().position().z, 30, 0.02f) << "never pushed";
        if (c.stops) {
            EXPECT_LT(front, rear - 0.3f) << "stopped short of the player";
            EXPECT_GT(front, rear - 8.0f) << "close behind it";
        } else {
            EXPECT_GT(front, rear + 10.0f) << "drove past";
        }
    }
}

}  // namespace
