/*
 * Checks scripted traffic: components that drive objects along routes, sensors that halt and
 * release them, a mouse-driven camera and a look-out for obstacles ahead. The fixture's tests
 * share one pattern: build a small scene in the engine, advance it in 0.1 s frames, then compare
 * positions, indices, flags and log text. Sensor tests call the trigger callbacks themselves, so
 * the moment of each entry and exit is exact and needs no simulated overlap. A follower has to be
 * linked to its sensor before those callbacks run, because the expected states depend on it. The
 * last test stands outside the fixture and builds an engine with a physics world and 0.02 s frames
 * for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/game_types.h"
#include "game/traffic/scripted/free_camera.h"
#include "game/traffic/scripted/traffic_sensors.h"
#include "game/traffic/scripted/waypoint_followers.h"

namespace {

using engine::SceneObject;
using glm::vec3;

// GoogleTest builds a new fixture for each test, so every test starts with its own engine at its
// own time. Within one test the scenes pile up in that engine, and the cases have to tolerate what
// earlier ones left behind.
class ScriptedTraffic : public ::testing::Test {
protected:
    void SetUp() override { game::register_game_types(); }

    SceneObject* point(vec3 p) {
        SceneObject* o = eng.create_object("Point");
        o->transform().set_position(p);
        return o;
    }
    // Creates one new object per position and keeps the listed order, so index i in the braces is
    // the waypoint index i that the tests compare with.
    std::vector<engine::ObjectRef> route(std::initializer_list<vec3> ps) {
        std::vector<engine::ObjectRef> r;
        for (vec3 p : ps) r.emplace_back(point(p));
        return r;
    }
    // The collider is passed by hand to a sensor's enter and exit callbacks. Only its tag is set
    // up, and an empty string leaves the object's default tag in place.
    engine::Collider* body(const std::string& tag) {
        SceneObject* o = eng.create_object("Body");
        if (!tag.empty()) o->set_tag(tag);
        return o->add_component<engine::BoxCollider>();
    }
    // Runs frames until game time reaches `t` (frames are 0.1 s).
    void run_until(double t) {
        while (eng.time().time < t - 1e-6) eng.run_frame();
    }

    // With 0.1 s frames, run_until(0.5) from zero takes five frames. Its 1e-6 tolerance keeps
    // rounding in the summed time from adding a sixth, which would upset the checks close to a
    // delay's end.
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.1f}};
};

TEST_F(ScriptedTraffic, FollowersAreRegisteredWithTheirFieldsInOrder) {
    const engine::TypeRegistry& reg = engine::TypeRegistry::global();
    // Whole name lists are compared, so adding, removing or reordering a registered field fails
    // here and this table has to change with it.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"WaypointController",
         {"waypoints", "targetWaypoint", "targetWaypointIndex", "minDistance", "lastWaypointIndex", "movementSpeed",
          "rotationSpeed"}},
        {"WaypointController1",
         {"waypoints", "targetWaypoint", "targetWaypointIndex", "minDistance", "lastWaypointIndex", "movementSpeed",
          "rotationSpeed"}},
        {"MoveOnPath",
         {"PathToFollow", "CurrentWayPointID", "speed", "reachDistance", "rotationSpeed", "pathName", "last_position",
          "current_position", "keepGap"}},  // the look-out for cars ahead is ours, after the defined fields
        {"EditorPathScript", {"SinyalSol", "SinyalSag", "rayColor", "path_objs", "theArray"}},
        {"pathtakip", {"target", "speed", "current"}},
        {"Path1", {"lineColor", "nodes"}},
        {"aa", {"turnSpeed", "panSpeed", "zoomSpeed", "mouseOrigin", "isPanning", "isRotating", "isZooming"}},
        {"trafiksensor2",
         {"tekerDuraganFL", "tekerDuraganFR", "tekerDuraganRL", "tekerDuraganRR", "tekerAnimasyonFL",
          "tekerAnimasyonFR", "tekerAnimasyonRL", "tekerAnimasyonRR", "solFrenLamba", "sagFrenlamba",
          "waypointController"}},
    };
    for (const auto& [type, fields] : cases) {
        const engine::TypeInfo* info = reg.find(type);
        // A fatal check, because the next step reads the fields through this pointer.
        ASSERT_NE(info, nullptr) << type;
        std::vector<std::string> names;
        for (const auto& f : info->fields) names.push_back(f.name);
        EXPECT_EQ(names, fields) << type;
    }
    // These two sensors are only checked for being registered; their field lists are not compared.
    EXPECT_NE(reg.find("trafiksensor"), nullptr);
    EXPECT_NE(reg.find("trafiksensor1"), nullptr);
}

TEST_F(ScriptedTraffic, AWaypointCarLoopsItsRouteTurningTowardsEachPoint) {
    SceneObject* car = eng.create_object("Bus");
    auto* wc = car->add_component<game::WaypointController1>();
    // The default has to be read before the next line overwrites it.
    EXPECT_FLOAT_EQ(wc->movementSpeed, 1.5f);
    wc->movementSpeed = 10.0f;
    wc->rotationSpeed = 100.0f;
    // The sides are 3, 3 and about 4.24 long. At 10 units per second a frame covers about one
    // unit, so a lap takes roughly 11 frames and the 40 frames below leave ample room for five
    // target changes.
    wc->waypoints = route({{0, 0, 0}, {0, 0, 3}, {3, 0, 3}});
    eng.run_frame();
    // The last index is worked out by the component, not set by the test: three points give 2.
    EXPECT_EQ(wc->lastWaypointIndex, 2);
    // Stands on point 0 in the first frame, so it already heads for 1; after 2 comes 0 again.
    std::vector<int> visited;
    for (int frame = 0; frame < 40; ++frame) {
        // Records the index only when it changes, so the list shows the order of targets however
        // many frames each leg takes.
        if (visited.empty() || visited.back() != wc->targetWaypointIndex) visited.push_back(wc->targetWaypointIndex);
        eng.run_frame();
    }
    // Fatal, since the next line forms begin() + 5, which is invalid on a shorter list.
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ((std::vector<int>(visited.begin(), visited.begin() + 5)), (std::vector<int>{1, 2, 0, 1, 2}));
    // Driving from point 0 towards point 1 it faces +Z.
    while (wc->targetWaypointIndex != 1) eng.run_frame();
    // One more frame with the new target lets the car turn towards it; the high rotationSpeed of
    // 100 makes the turn practically complete in that step.
    eng.run_frame();
    EXPECT_NEAR(car->transform().forward().z, 1.0f, 1e-3f);

    // The plain controller's speed of 0 leaves the car where it is.
    SceneObject* still = eng.create_object("Van");
    still->transform().set_position({5, 0, 5});
    auto* idle = still->add_component<game::WaypointController>();
    // The route lies well away from (5, 0, 5), so any movement at all would break the exact
    // comparison below.
    idle->waypoints = route({{0, 0, 0}, {1, 0, 0}});
    for (int i = 0; i < 5; ++i) eng.run_frame();
    EXPECT_EQ(still->transform().position(), vec3(5, 0, 5));
}

TEST_F(ScriptedTraffic, PathFollowersAdvanceByTheDistanceBeforeTheMoveOrOneFrameOnThePoint) {
    SceneObject* path_obj = eng.create_object("Path");
    auto* path = path_obj->add_component<game::EditorPathScript>();
    path->path_objs = route({{0, 0, 1}, {0, 0, 2}});
    SceneObject* ferry = eng.create_object("Ferry");
    auto* mop = ferry->add_component<game::MoveOnPath>();
    mop->PathToFollow = engine::Handle<game::EditorPathScript>(path);
    // A speed of 10 gives one unit per frame, the spacing of the points. Frame 1 moves z from 0 to
    // 1, frame 2 finds distance 0 and selects point 1, frame 3 moves to z = 2, and frame 4 selects
    // the next index, which wraps to 0.
    mop->speed = 10.0f;
    mop->reachDistance = 0.5f;
    eng.run_frame();  // distance 1 before the move: stays on point 0 though it stands on it now
    EXPECT_EQ(ferry->transform().position(), vec3(0, 0, 1));
    EXPECT_EQ(mop->CurrentWayPointID, 0);
    eng.run_frame();
    EXPECT_EQ(mop->CurrentWayPointID, 1);
    eng.run_frame();
    eng.run_frame();
    EXPECT_EQ(mop->CurrentWayPointID, 0) << "wraps after the last point";

    SceneObject* crane = eng.create_object("Crane");
    auto* pt = crane->add_component<game::pathtakip>();
    pt->target = route({{0, 0, 0}, {0, 0, 1}});
    // A frame could cover 10 units while the points are 1 apart, so the exact position checked
    // below also shows that a step ends on the point instead of overshooting it.
    pt->speed = 100.0f;
    eng.run_frame();  // stands on point 0: takes the next
    EXPECT_EQ(pt->current, 1);
    eng.run_frame();
    EXPECT_EQ(crane->transform().position(), vec3(0, 0, 1));
    EXPECT_EQ(pt->current, 1);
    eng.run_frame();  // one frame standing on point 1
    EXPECT_EQ(crane->transform().position(), vec3(0, 0, 1));
    EXPECT_EQ(pt->current, 0);
}

// One car with its front sensor; `going()` checks follower, wheels and lamps agree.
template <class Sensor>
struct SensedCar {
    SceneObject* car;
    // Both follower pointers start null. The test fills in path_follower for trafiksensor and
    // follower for the other two sensors, and must do so before calling state(), which
    // dereferences the matching one.
    game::WaypointController1* follower = nullptr;
    game::MoveOnPath* path_follower = nullptr;
    Sensor* sensor;
    // Both wheel arrays run front left, front right, rear left, rear right, matching the reference
    // lists in the constructor, so one index means the same wheel in each.
    SceneObject* still[4];
    SceneObject* turning[4];
    SceneObject* lamps[2];

    // Sensor, wheels and lamps become children of the car. The still wheels start hidden and the
    // turning ones shown, so state() reads "going" as soon as an enabled follower is attached.
    explicit SensedCar(ScriptedTraffic& t, engine::Engine& eng) {
        car = eng.create_object("Car");
        SceneObject* front = eng.create_object("Sensor", car);
        sensor = front->add_component<Sensor>();
        // Arrays of pointers to the sensor's fields let one loop fill all eight references and
        // keep the raw pointers for the checks.
        engine::ObjectRef* still_refs[] = {&sensor->tekerDuraganFL, &sensor->tekerDuraganFR, &sensor->tekerDuraganRL,
                                           &sensor->tekerDuraganRR};
        engine::ObjectRef* turning_refs[] = {&sensor->tekerAnimasyonFL, &sensor->tekerAnimasyonFR,
                                             &sensor->tekerAnimasyonRL, &sensor->tekerAnimasyonRR};
        for (int i = 0; i < 4; ++i) {
            *still_refs[i] = engine::ObjectRef(still[i] = eng.create_object("Still", car));
            *turning_refs[i] = engine::ObjectRef(turning[i] = eng.create_object("Turning", car));
            still[i]->set_active(false);
        }
        sensor->solFrenLamba = engine::ObjectRef(lamps[0] = eng.create_object("BrakeL", car));
        sensor->sagFrenlamba = engine::ObjectRef(lamps[1] = eng.create_object("BrakeR", car));
        (void)t;
    }
    // The sensor type decides at compile time which follower is asked: trafiksensor works with a
    // MoveOnPath, the others with a waypoint controller.
    bool follower_on() const {
        if constexpr (std::is_same_v<Sensor, game::trafiksensor>)
            return path_follower->enabled();
        else
            return follower->enabled();
    }
    // "going", "stopped" or "mixed".
    std::string state() const {
        // Both flags start from the follower and can only turn false in the loop. A disabled
        // follower with one wheel still turning clears both, which gives "mixed". Lamps are not
        // part of this; the tests check them separately.
        bool go = follower_on(), stop = !go;
        for (int i = 0; i < 4; ++i) {
            go = go && !still[i]->active_self() && turning[i]->active_self();
            stop = stop && still[i]->active_self() && !turning[i]->active_self();
        }
        return go ? "going" : stop ? "stopped" : "mixed";
    }
};

TEST_F(ScriptedTraffic, TheWaypointSensorsStopForWhatIsAheadAndGoAfterTheirDelays) {
    // Each row: sensor kind, tag entering at 0 and leaving at `leave`, state just after leaving
    // and 1 s later.
    struct Case {
        // 1 selects trafiksensor1 and 2 selects trafiksensor2.
        int sensor;
        const char* tag;
        const char* stopped_on_enter;
        const char* after_leave;
        const char* one_second_later;
    };
    // Tags must match exactly, so "player" does not stop sensor 2 while "Player" does.
    // TrafikLambasi stops sensor 2 only. After a player the car stays stopped for a while, after a
    // vehicle it goes within a frame.
    const Case cases[] = {
        {1, "Player", "stopped", "stopped", "going"},    {1, "Vehicle", "stopped", "going", "going"},
        {1, "TrafikLambasi", "going", "going", "going"}, {2, "Player", "stopped", "stopped", "going"},
        {2, "Vehicle", "stopped", "going", "going"},     {2, "TrafikLambasi", "stopped", "going", "going"},
        {2, "Untagged", "going", "going", "going"},      {2, "player", "going", "going", "going"},
    };
    // Cars from earlier rows stay in the same engine, but each row calls only its own sensor, so
    // they do not affect the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensor) + " " + c.tag);
        // Generic because the two sensors are unrelated template arguments of SensedCar; the steps
        // and expectations are the same for both.
        auto run = [&](auto& sc) {
            sc.follower = sc.car->template add_component<game::WaypointController1>();
            sc.follower->waypoints = route({{0, 0, 0}, {0, 0, 50}});
            // The field is typed on WaypointController yet takes a WaypointController1, so one
            // sensor field serves both controllers.
            sc.sensor->waypointController = engine::Handle<game::WaypointController>(sc.follower);
            eng.run_frame();
            EXPECT_EQ(sc.state(), "going");
            engine::Collider* other = body(c.tag);
            sc.sensor->on_trigger_enter(*other);
            EXPECT_EQ(sc.state(), c.stopped_on_enter);
            if (sc.state() == "stopped") {
                EXPECT_TRUE(sc.lamps[0]->active_self());
                EXPECT_TRUE(sc.lamps[1]->active_self());
                const vec3 at = sc.car->transform().position();
                eng.run_frame();
                EXPECT_EQ(sc.car->transform().position(), at) << "a stopped car stands still";
            }
            // Player rows still read "stopped" after this wait and the exit, which shows that time
            // alone does not release the car.
            run_until(eng.time().time + 3.0);
            // Opened just before the exit, so only messages written during the release are
            // counted.
            engine::log::Capture log;
            sc.sensor->on_trigger_exit(*other);
            eng.run_frame();
            EXPECT_EQ(sc.state(), c.after_leave);
            // Together with the frame above this is 1.1 s after the exit, one frame past the
            // one-second delay.
            run_until(eng.time().time + 1.0);
            EXPECT_EQ(sc.state(), c.one_second_later);
            EXPECT_EQ(log.contains("Finished Coroutine at timestamp : "),
                      c.sensor == 1 && std::string(c.tag) == "Player");
            // Rows that never stop the car are left out, since nothing has switched their lamps
            // since they were created.
            if (std::string(c.stopped_on_enter) == "stopped") {
                EXPECT_FALSE(sc.lamps[0]->active_self() || sc.lamps[1]->active_self());
            }
        };
        if (c.sensor == 1) {
            SensedCar<game::trafiksensor1> sc(*this, eng);
            run(sc);
        } else {
            SensedCar<game::trafiksensor2> sc(*this, eng);
            run(sc);
        }
    }
}

TEST_F(ScriptedTraffic, ThePathSensorHoldsForATrafficCarAtMostFifteenSecondsAndGoesOneSecondAfterAnyLeaves) {
    SensedCar<game::trafiksensor> sc(*this, eng);
    SceneObject* path_obj = eng.create_object("Path");
    auto* path = path_obj->add_component<game::EditorPathScript>();
    path->path_objs = route({{0, 0, 0}, {0, 0, 50}});
    sc.path_follower = sc.car->add_component<game::MoveOnPath>();
    sc.path_follower->PathToFollow = engine::Handle<game::EditorPathScript>(path);
    sc.path_follower->speed = 1.0f;
    // Despite its name, this sensor's field holds a MoveOnPath.
    sc.sensor->waypointController = engine::Handle<game::MoveOnPath>(sc.path_follower);
    eng.run_frame();
    const double t0 = eng.time().time;
    engine::Collider* bus = body("Vehicle");
    sc.sensor->on_trigger_enter(*bus);
    EXPECT_EQ(sc.state(), "stopped");
    EXPECT_TRUE(sc.lamps[0]->active_self());
    // This sensor swaps its lamps: the first is lit while stopped and the second while going. The
    // other two sensors light both when they stop.
    EXPECT_FALSE(sc.lamps[1]->active_self());
    // 14.8 and 15.2 lie two frames either side of the 15 s limit, so the check does not hang on
    // the exact frame in which the timer fires.
    run_until(t0 + 14.8);
    EXPECT_EQ(sc.state(), "stopped");
    run_until(t0 + 15.2);
    EXPECT_EQ(sc.state(), "going") << "goes after 15 s though the bus is still ahead";
    EXPECT_FALSE(sc.lamps[0]->active_self());
    EXPECT_TRUE(sc.lamps[1]->active_self());

    // The player drives away; a bus arrives half a second later: the pending go still fires.
    engine::Collider* player = body("Player");
    sc.sensor->on_trigger_enter(*player);
    sc.sensor->on_trigger_exit(*player);
    const double t1 = eng.time().time;
    run_until(t1 + 0.5);
    // The bus's own hold would last until about t1 + 15.5, so going by t1 + 1.1 can only come from
    // the player's exit at t1.
    sc.sensor->on_trigger_enter(*bus);
    EXPECT_EQ(sc.state(), "stopped");
    run_until(t1 + 1.1);
    EXPECT_EQ(sc.state(), "going");
}

TEST_F(ScriptedTraffic, NoReleaseSetsACarGoingWhileThePlayerIsStillAhead) {
    // Each sensor's own release while the player stands in front: the path sensor's 15 s hold
    // of a traffic car, the others' going when a traffic car leaves, and the clear delay of a
    // player who left and came back within it. The car goes only once the player has left.
    auto check = [&](auto& sc, int kind) {
        SCOPED_TRACE(kind);
        eng.run_frame();
        engine::Collider* player = body("Player");
        engine::Collider* bus = body("Vehicle");
        sc.sensor->on_trigger_enter(*player);
        sc.sensor->on_trigger_enter(*bus);
        if (kind == 0) {
            // Outlasts the bus's 15 s hold, so its release has come due while the player is still
            // in front.
            run_until(eng.time().time + 15.5);
        } else {
            // Another sensor kind releases the car within a frame of a vehicle leaving, so a
            // single frame is enough to reveal a wrong start.
            sc.sensor->on_trigger_exit(*bus);
            eng.run_frame();
        }
        EXPECT_EQ(sc.state(), "stopped") << "a traffic car's release";
        sc.sensor->on_trigger_exit(*player);
        run_until(eng.time().time + 0.5);
        sc.sensor->on_trigger_enter(*player);
        // The player left at T and came back at T + 0.5. This runs to T + 1.5, past T + 1 when the
        // first clear delay would have ended.
        run_until(eng.time().time + 1.0);
        EXPECT_EQ(sc.state(), "stopped") << "the player came back within the clear delay";
        // In the path sensor's case the bus never leaves, yet the car goes, because the bus's hold
        // has already run out.
        sc.sensor->on_trigger_exit(*player);
        run_until(eng.time().time + 1.1);
        EXPECT_EQ(sc.state(), "going");
    };
    {
        SensedCar<game::trafiksensor> sc(*this, eng);
        auto* path = eng.create_object("Path")->add_component<game::EditorPathScript>();
        path->path_objs = route({{0, 0, 0}, {0, 0, 50}});
        sc.path_follower = sc.car->add_component<game::MoveOnPath>();
        sc.path_follower->PathToFollow = engine::Handle<game::EditorPathScript>(path);
        sc.sensor->waypointController = engine::Handle<game::MoveOnPath>(sc.path_follower);
        check(sc, 0);
    }
    auto waypoint_car = [&](auto& sc, int kind) {
        sc.follower = sc.car->template add_component<game::WaypointController1>();
        sc.follower->waypoints = route({{0, 0, 0}, {0, 0, 50}});
        sc.sensor->waypointController = engine::Handle<game::WaypointController>(sc.follower);
        check(sc, kind);
    };
    SensedCar<game::trafiksensor1> one(*this, eng);
    waypoint_car(one, 1);
    SensedCar<game::trafiksensor2> two(*this, eng);
    waypoint_car(two, 2);
}

TEST_F(ScriptedTraffic, BrokenRoutesAndLostFollowersWarnAndKeepRunning) {
    // The capture spans the whole test; silenced messages are still recorded, since contains() has
    // to find them.
    engine::log::Capture log;
    log.silence(true);
    auto* empty = eng.create_object("Empty")->add_component<game::WaypointController1>();
    auto* single = eng.create_object("Single")->add_component<game::WaypointController1>();
    single->waypoints = route({{0, 0, 1}});
    auto* outside = eng.create_object("Outside")->add_component<game::WaypointController1>();
    outside->waypoints = route({{0, 0, 1}, {0, 0, 2}});
    // Only 0 and 1 are valid for two points, so the first frame should report 7 and fall back to
    // 0.
    outside->targetWaypointIndex = 7;
    auto* no_path = eng.create_object("NoPath")->add_component<game::MoveOnPath>();
    auto* no_points = eng.create_object("NoPoints")->add_component<game::pathtakip>();
    eng.run_frame();
    for (const char* text : {"'Empty': the route has no waypoints", "'Single': the route has a single point",
                             "'Outside': targetWaypointIndex 7 is outside", "'NoPath': it has no path to follow",
                             "'NoPoints': it has no points"})
        EXPECT_TRUE(log.contains(text)) << text;
    EXPECT_EQ(outside->targetWaypointIndex, 0);
    for (int i = 0; i < 20; ++i) eng.run_frame();
    // At the default 1.5 units per second, the 21 frames could cover 3.15 units while the point is
    // 1 away, so the exact match shows the car stays on its only point.
    EXPECT_EQ(single->object().transform().position(), vec3(0, 0, 1));
    (void)empty;
    (void)no_path;
    (void)no_points;

    // A point destroyed mid-route is skipped.
    SceneObject* van = eng.create_object("Van");
    auto* wc = van->add_component<game::WaypointController1>();
    wc->movementSpeed = 5.0f;
    wc->waypoints = route({{0, 0, 0}, {0, 0, 10}, {0, 0, -10}});
    eng.run_frame();
    // Destroyed while the van is on its way there. Continuing towards it would give a positive z,
    // whereas skipping it sends the van to point 2 at z = -10.
    wc->waypoints[1]->destroy();
    // 0.5 units per frame make about 15 units: down towards -10 and part of the way back, which
    // keeps z well below -1.
    for (int i = 0; i < 30; ++i) eng.run_frame();
    EXPECT_TRUE(log.contains("'Van': waypoint 1 is gone; skipping it"));
    EXPECT_LT(van->transform().position().z, -1.0f);

    // The car destroyed under its sensor: the sensor warns and still switches its models.
    SensedCar<game::trafiksensor2> sc(*this, eng);
    // The follower sits on a separate object so that it can be destroyed while the sensor and its
    // wheel models survive. The follower pointer in sc stays null, so state() cannot be used and a
    // wheel is checked directly.
    SceneObject* other_car = eng.create_object("OtherCar");
    auto* follower = other_car->add_component<game::WaypointController1>();
    follower->waypoints = route({{0, 0, 0}});
    sc.sensor->waypointController = engine::Handle<game::WaypointController>(follower);
    eng.run_frame();
    other_car->destroy();
    eng.run_frame();
    engine::Collider* player = body("Player");
    sc.sensor->on_trigger_enter(*player);
    sc.sensor->on_trigger_exit(*player);
    run_until(eng.time().time + 1.5);
    EXPECT_TRUE(log.contains("its follower is gone"));
    EXPECT_TRUE(sc.turning[0]->active_self());
}

TEST_F(ScriptedTraffic, TheFreeCameraCombinesTheDragsOfTwoHeldButtonsAndKeepsMovingWhileHeld) {
    engine::ScriptedInput in;
    eng.add_module(&in);
    SceneObject* cam = eng.create_object("FreeCamera");
    auto* free = cam->add_component<game::aa>();
    in.set_mouse_position({100, 100});
    // A frame without buttons comes first, so the press in the next frame starts from a settled
    // mouse position.
    eng.run_frame();
    in.set_mouse_button(0, true);
    in.set_mouse_button(1, true);
    eng.run_frame();
    EXPECT_TRUE(free->isRotating && free->isPanning);
    EXPECT_FALSE(free->isZooming);
    EXPECT_EQ(cam->transform().position(), vec3(0.0f)) << "no offset yet";
    in.set_mouse_position({140, 100});  // right of the press point
    eng.run_frame();
    const vec3 after_one = cam->transform().position();
    // The camera turns while it pans, so the movement is compared with its own right axis and not
    // with world x.
    EXPECT_GT(glm::dot(after_one, cam->transform().right()), 0.0f) << "pans to its own right";
    EXPECT_LT(cam->transform().forward().x, 0.0f) << "and turns left about the vertical";
    // The offset is measured from the press point, not from the previous frame, so the same 40
    // pixels keep acting in each frame.
    eng.run_frame();  // the mouse stands still away from the press point: still moving
    EXPECT_GT(glm::distance(cam->transform().position(), after_one), 0.0f);
    in.set_mouse_button(0, false);
    in.set_mouse_button(1, false);
    eng.run_frame();
    EXPECT_FALSE(free->isRotating || free->isPanning);
    const vec3 released = cam->transform().position();
    // A second frame after the release shows there is no leftover drift.
    eng.run_frame();
    EXPECT_EQ(cam->transform().position(), released);
}

// A van with a look-out ahead (keepGap) in a lane with something 0.5 m in front of its nose:
// it waits behind a car (any body that is not kinematic) and behind a follower going its way,
// and drives on past a follower crossing its path (the sensors settle that), a wall, or when
// the look-out is off. Round a corner it looks along its way, not along its body: a car in
// the lane it is turning out of (ahead of its nose) used to hold it, while that car waited for
// it.
TEST(ScriptedTrafficGap, AVanWaitsBehindACarOrAFollowerGoingItsWayAndNotOtherwise) {
    enum Ahead { Car, FollowerSameWay, FollowerAcross, Wall, CarOffTheTurn, CarOnTheTurn };
    struct Case {
        const char* what;
        Ahead ahead;
        // Zero switches the look-out off. The other rows use 1.0, more than the 0.5 m gap, so a
        // van that has to wait is already too close at the start.
        float keep_gap;
        bool waits;
    } cases[] = {
        {"a car", Car, 1.0f, true},
        {"a car, look-out off", Car, 0.0f, false},
        {"a follower going our way", FollowerSameWay, 1.0f, true},
        {"a follower crossing", FollowerAcross, 1.0f, false},
        {"a wall", Wall, 1.0f, false},
        {"turning right: a car ahead of the nose, off the way", CarOffTheTurn, 1.0f, false},
        {"turning right: a car on the way", CarOnTheTurn, 1.0f, true},
    };
    game::register_game_types();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool turning = c.ahead == CarOffTheTurn || c.ahead == CarOnTheTurn;
        // Each row gets its own engine and physics world. 50 frames of 0.02 s are one second, in
        // which a free van covers up to 5 m, well clear of both the 0.2 and 2.0 limits.
        engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
        engine::PhysicsWorld world;
        eng.add_module(&world);
        SceneObject* goal = eng.create_object("Goal");
        // At 60 m the goal is out of reach in the time run, so arriving never explains a van that
        // stands still.
        goal->transform().set_position(turning ? glm::vec3(60, 0, 0) : glm::vec3(0, 0, 60));
        auto* path = eng.create_object("Path")->add_component<game::EditorPathScript>();
        path->path_objs = {engine::ObjectRef(goal)};
        SceneObject* van = eng.create_object("Van");
        van->add_component<engine::Rigidbody>()->isKinematic = true;
        auto* van_box = van->add_component<engine::BoxCollider>();
        van_box->size = {2.0f, 2.5f, 5.4f};
        van_box->center = {0, 1.25f, 0};
        auto* mop = van->add_component<game::MoveOnPath>();
        mop->PathToFollow = engine::Handle<game::EditorPathScript>(path);
        mop->speed = 5.0f;
        mop->keepGap = c.keep_gap;
        if (turning) mop->rotationSpeed = 0.0f;  // the body keeps facing +z while it heads for +x

        SceneObject* ahead = eng.create_object("Ahead");
        // Half the van's length, the gap and half the car's length: 2.7 + 0.5 + 2.1 puts the
        // centre at z = 5.3.
        ahead->transform().set_position({0, 0.7f, 2.7f + 0.5f + 2.1f});
        // Here the gap is measured from the van's side, half its width of 2, which puts the centre
        // at x = 3.6. The quarter turn below lays the car's length along x to match.
        if (c.ahead == CarOnTheTurn) ahead->transform().set_position({1.0f + 0.5f + 2.1f, 0.7f, 0});
        if (c.ahead == FollowerAcross || c.ahead == CarOnTheTurn) ahead->transform().set_euler_angles({0, 90, 0});
        ahead->add_component<engine::BoxCollider>()->size = {1.8f, 1.4f, 4.2f};
        // A wall is a bare collider with no rigidbody. Followers are represented by kinematic
        // bodies alone, and their heading decides whether they go the van's way or cross it.
        if (c.ahead != Wall) {
            auto* body = ahead->add_component<engine::Rigidbody>();
            // Nothing in the scene holds the body up, so with gravity it would drop out of the
            // van's way.
            body->useGravity = false;
            body->isKinematic = c.ahead == FollowerSameWay || c.ahead == FollowerAcross;
        }
        for (int i = 0; i < 50; ++i) eng.run_frame();
        // The van starts at the origin, so its distance from there is the distance driven, whether
        // it heads along z or x.
        const float moved = glm::length(van->transform().position());
        if (c.waits) {
            EXPECT_LT(moved, 0.2f);
            ahead->destroy();
            // Ten frames allow up to 1 m at full speed, so the required 0.5 m leaves time for the
            // van to notice that the way is clear.
            for (int i = 0; i < 10; ++i) eng.run_frame();
            EXPECT_GT(glm::length(van->transform().position()), moved + 0.5f) << "drives on once the way is clear";
        } else {
            EXPECT_GT(moved, 2.0f);
        }
    }
}

}  // namespace
