/*
 * Drives a simulated car frame by frame to check how a trailer is coupled, towed, destroyed and
 * switched, and how a camera zone follows the car. The fixture builds the car, its hitch and
 * cameras, and a level holding the checkpoints and the trailer, and keeps pointers to them for the
 * tests. Tests that need a coupled trailer reverse the car until the coupling object is gone,
 * which is their sign that the hitch was caught. From then on the trailer is a child of the car,
 * and its lamps stand in the car's light lists.
 */
#include "game/vehicle/trailer.h"

#include <gtest/gtest.h>

#include "../../engine/kit/test_car.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/kit/camera_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "game/game_types.h"
#include "game/parking/checkpoint.h"
#include "game/vehicle/flash_light.h"

namespace {

using engine::SceneObject;

// In the trailer's local space. The joint anchor, the coupling trigger and the gap measured in
// drive() all use this one point, so moving it moves them together.
constexpr glm::vec3 kHitchOnTrailer{0.0f, 0.1f, 2.6f};

// A car facing +Z with its hitch at the back, and a trailer 1 m behind the hitch under a level
// that runs a two-checkpoint chain.
class TrailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&world);
        parkade_test::build_ground(eng);
        car = parkade_test::build_test_car(eng);
        hitch = eng.create_object("Connect_Trigger", car.root);
        // With the car at the origin the hitch is at z = -2.3 and the coupling at -5.9 + 2.6 =
        // -3.3. The half sizes are 0.15 and 0.2, so the two boxes meet after about 0.65 m of
        // reversing.
        hitch->transform().set_local_position({0, 0, -2.3f});
        auto* h = hitch->add_component<engine::BoxCollider>();
        h->size = glm::vec3(0.3f);
        h->isTrigger = true;
        car_brake = {lamp("CarBrakeL", car.root), lamp("CarBrakeR", car.root)};
        car_reverse = {lamp("CarReverseL", car.root), lamp("CarReverseR", car.root)};
        // The controller's lists refer to whole lamp objects, while the indicators below hold
        // handles to the Light components, hence the light() helper.
        for (SceneObject* o : car_brake) car.controller->brakeLights.emplace_back(o);
        for (SceneObject* o : car_reverse) car.controller->reverseLights.emplace_back(o);
        indicators = car.root->add_component<game::FlashLight>();
        indicators->flashLights = {light(lamp("CarFlashL", car.root, -0.8f)), light(lamp("CarFlashR", car.root, 0.8f))};
        cameras = car.root->add_component<engine::kit::CameraManager>();
        cameras->cameras = {engine::ObjectRef(eng.create_object("Cam0")), engine::ObjectRef(eng.create_object("Cam1"))};
        // Index 1 with switching off is the opposite of what coupling should leave behind (index
        // 0, switching on), so the first test can see both change.
        cameras->currentIndex = 1;
        cameras->allowSwitching = false;

        level = eng.create_object("Level");
        // The level stays inactive while its parts are created and wired, and is activated as the
        // last step of SetUp. Nothing under it is active with half-filled fields.
        level->set_active(false);
        chain = level->add_component<game::CheckpointManager>();
        chain->checkpoints = {engine::ObjectRef(eng.create_object("Cp0", level)),
                              engine::ObjectRef(eng.create_object("Cp1", level))};
        chain->checkpoints[0]->transform().set_position({5, 0, 0});  // off the car's centre line
        chain->checkpoints[1]->transform().set_position({-5, 0, 10});

        trailer = eng.create_object("Trailer", level);
        trailer->transform().set_position({0, 0.55f, -2.3f - 1.0f - kHitchOnTrailer.z});
        trailer->add_component<engine::Rigidbody>()->mass = 400;
        auto* box = trailer->add_component<engine::BoxCollider>();
        box->size = {1.6f, 0.6f, 2.4f};
        box->center = {0, 0.3f, 0};
        auto* t = trailer->add_component<game::Trailer>();
        for (float x : {-0.8f, 0.8f}) {
            SceneObject* w = eng.create_object("TrailerWheel", trailer);
            w->transform().set_local_position({x, -0.1f, 0});
            t->Wheel_Colliders.emplace_back(w->add_component<engine::WheelCollider>());
        }
        joint = trailer->add_component<engine::ConfigurableJoint>();
        joint->anchor = kHitchOnTrailer;

        coupling = eng.create_object("Coupling", trailer);
        coupling->transform().set_local_position(kHitchOnTrailer);
        auto* trig = coupling->add_component<engine::BoxCollider>();
        trig->size = glm::vec3(0.4f);
        trig->isTrigger = true;
        connection = coupling->add_component<game::TrailerConnection>();
        connection->cJoint = engine::ObjectRef(trailer);
        for (const char* n : {"TrailerBrakeL", "TrailerBrakeR"})
            connection->brakeLights.push_back(light(lamp(n, trailer)));
        for (const char* n : {"TrailerReverseL", "TrailerReverseR"}) {
            connection->reverseLights.push_back(light(lamp(n, trailer)));
        }
        for (const char* n : {"TrailerFlashL", "TrailerFlashR"})
            connection->flashLights.push_back(light(lamp(n, trailer)));
        level->set_active(true);
    }

    SceneObject* lamp(const char* name, SceneObject* parent, float x = 0.0f) {
        SceneObject* o = eng.create_object(name, parent);
        o->transform().set_local_position({x, 0, 0});
        o->add_component<engine::Light>();
        return o;
    }
    static engine::Handle<engine::Light> light(SceneObject* o) {
        return engine::Handle<engine::Light>(o->get_component<engine::Light>());
    }

    // Drives for `frames` frames; returns the largest gap seen between the two ends of the hitch.
    float drive(int frames, float motor, float steer, const glm::vec3& hitch_on_car) {
        // The largest gap is kept instead of the last one, so a joint that tears open for a few
        // frames and closes again still fails the limit.
        float gap = 0.0f;
        for (int i = 0; i < frames; ++i) {
            car.controller->move(motor, steer, false);
            eng.run_frame();
            // Each end is a fixed point in its own body's local space. Turned into world space,
            // the two coincide for as long as the joint holds.
            const glm::vec3 a = trailer->transform().transform_point(kHitchOnTrailer);
            const glm::vec3 b = car.root->transform().transform_point(hitch_on_car);
            gap = std::max(gap, glm::length(a - b));
        }
        return gap;
    }

    // The engine creates the scene objects; the pointers below only refer to them and may outlive
    // what they point to once a test couples or destroys the trailer.
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    parkade_test::TestCar car;
    SceneObject* hitch = nullptr;
    std::vector<SceneObject*> car_brake, car_reverse;
    game::FlashLight* indicators = nullptr;
    engine::kit::CameraManager* cameras = nullptr;
    SceneObject* level = nullptr;
    game::CheckpointManager* chain = nullptr;
    SceneObject* trailer = nullptr;
    engine::ConfigurableJoint* joint = nullptr;
    SceneObject* coupling = nullptr;
    game::TrailerConnection* connection = nullptr;
};

TEST_F(TrailerTest, BackingTheHitchIntoTheTriggerCouplesOnceAndTheTrailerTakesOverTheLights) {
    for (int i = 0; i < 30; ++i) eng.run_frame();  // settle
    // Anything but the hitch is ignored, even the car's own body.
    connection->on_trigger_enter(*car.root->get_component<engine::BoxCollider>());
    EXPECT_FALSE(joint->connectedBody);

    int frames = 0;
    // A reference to the coupling object turns false when that object is destroyed, and this ends
    // the loop. The frame limit stops a car that never gets there.
    while (engine::ObjectRef(coupling) && frames < 400) {
        car.controller->move(-0.3f, 0.0f, false);
        eng.run_frame();
        ++frames;
    }
    // A fatal check, because everything below describes the coupled state and would only add
    // misleading failures without it.
    ASSERT_LT(frames, 400) << "the hitch never reached the coupling trigger";
    EXPECT_EQ(joint->connectedBody.get(), car.body);
    EXPECT_EQ(trailer->parent(), car.root);
    EXPECT_TRUE(trailer->get_component<game::Trailer>()->isActive);
    // Cp0 stands at x = 5 and the car backs up with no steering, so the step to index 1 comes from
    // the coupling and not from driving through Cp0.
    EXPECT_EQ(chain->currentCheckpoint, 1);
    EXPECT_TRUE(cameras->allowSwitching);
    EXPECT_EQ(cameras->currentIndex, 0);
    // The trailer's lamps replace the car's in the same left, right order in which SetUp pushed
    // them.
    EXPECT_EQ(car.controller->brakeLights[0].get(), trailer->find_child("TrailerBrakeL"));
    EXPECT_EQ(car.controller->brakeLights[1].get(), trailer->find_child("TrailerBrakeR"));
    EXPECT_EQ(car.controller->reverseLights[0].get(), trailer->find_child("TrailerReverseL"));
    // Both handles must be set before the next two lines dereference them.
    ASSERT_TRUE(indicators->flashLights[0] && indicators->flashLights[1]);
    EXPECT_EQ(&indicators->flashLights[0]->object(), trailer->find_child("TrailerFlashL"));
    EXPECT_EQ(&indicators->flashLights[1]->object(), trailer->find_child("TrailerFlashR"));
    // The car's own reverse lamps were lit while backing up; nothing drives them any more.
    for (SceneObject* o : car_reverse) EXPECT_FALSE(o->active_self()) << o->name();
}

TEST_F(TrailerTest, TheJointHoldsThroughReversingAndTurns) {
    for (int i = 0; i < 30; ++i) eng.run_frame();
    for (int i = 0; i < 400 && engine::ObjectRef(coupling); ++i) {
        car.controller->move(-0.3f, 0.0f, false);
        eng.run_frame();
    }
    ASSERT_TRUE(joint->is_built());
    // The hitch point is measured on the car after coupling, not taken from the hitch's own
    // position, because the triggers catch each other while their centres are still apart. The gap
    // then starts at zero and shows only what the joint gives way.
    const glm::vec3 hitch_on_car =
        car.root->transform().inverse_transform_point(trailer->transform().transform_point(kHitchOnTrailer));
    // The three drives run on from one another without a reset: 5 s, 3 s and 6 s at 0.02 s a
    // frame, each allowed 5 cm of play.
    EXPECT_LT(drive(250, 0.6f, 0.7f, hitch_on_car), 0.05f) << "forward through a turn";
    EXPECT_LT(drive(150, 0.0f, 0.0f, hitch_on_car), 0.05f) << "stopping";
    EXPECT_LT(drive(300, -0.5f, -0.4f, hitch_on_car), 0.05f) << "reversing with the wheel turned";
    // The point is the trailer's starting position from SetUp. Without this check a car that never
    // moved would pass all the gap limits.
    EXPECT_GT(glm::distance(trailer->transform().position(), glm::vec3(0, 0.55f, -5.9f)), 1.0f) << "it came along";
}

TEST_F(TrailerTest, ADestroyedTrailerLeavesTheCarDrivingWithEmptyLampHandles) {
    for (int i = 0; i < 400 && engine::ObjectRef(coupling); ++i) {
        car.controller->move(-0.3f, 0.0f, false);
        eng.run_frame();
    }
    ASSERT_EQ(trailer->parent(), car.root);
    // The trailer's lamps are its children and go with it, while the controller and the indicators
    // still hold references to them. Those must read as empty and be skipped in the frames that
    // follow.
    trailer->destroy();
    for (int i = 0; i < 100; ++i) {
        car.controller->move(i < 50 ? 1.0f : -1.0f, 0.5f, false);  // drive, then brake: lamps switch
        eng.run_frame();
    }
    EXPECT_FALSE(car.controller->brakeLights[0]);
    EXPECT_FALSE(indicators->flashLights[0]);
    EXPECT_GT(car.controller->speed_kmh(), 0.0f);
}

TEST_F(TrailerTest, SwitchingTheTrailerSetsItsIndicatorsAndWhetherTheJointedBodiesCollide) {
    auto* t = trailer->get_component<game::Trailer>();
    // SetUp gives the trailer no FlashLight of its own, so the test adds one for SetActive to
    // find.
    auto* own_indicators = trailer->add_component<game::FlashLight>();
    for (bool on : {true, false}) {
        t->SetActive(on);
        EXPECT_EQ(t->isActive, on);
        EXPECT_EQ(own_indicators->isActive, on);
        EXPECT_EQ(joint->enableCollision, on);
    }
}

TEST_F(TrailerTest, TheCameraZoneSwitchesWhileAnyPartOfTheCarIsInside) {
    SceneObject* zone = eng.create_object("Zone");
    zone->set_active(false);
    // The zone is 3 m deep around z = 6, so it spans z = 4.5 to 7.5, ahead of the car.
    zone->transform().set_position({0, 0.5f, 6});
    auto* box = zone->add_component<engine::BoxCollider>();
    box->size = {6, 3, 3};
    box->isTrigger = true;
    auto* cam_zone = zone->add_component<game::TrailerCamera>();
    cam_zone->cameraIndex = 1;
    SceneObject* arrow = eng.create_object("Arrow");
    SceneObject* marks = eng.create_object("Marks");
    cam_zone->helpArrow = engine::ObjectRef(arrow);
    cam_zone->checkPoints = engine::ObjectRef(marks);
    // The reverse of the fixture's values, so that entering the zone changes both the index and
    // the switching flag.
    cameras->currentIndex = 0;
    cameras->allowSwitching = true;
    zone->set_active(true);
    eng.run_frame();
    EXPECT_FALSE(marks->active_self());

    bool switched = false;
    int frames_inside = 0;
    // Runs until the camera has gone to 1 and come back to 0. Testing the index alone would stop
    // at once, since it starts at 0.
    for (int i = 0; i < 600 && !(switched && cameras->currentIndex == 0); ++i) {
        car.controller->move(0.4f, 0.0f, false);
        eng.run_frame();
        if (cameras->currentIndex == 1) {
            switched = true;
            ++frames_inside;
            EXPECT_FALSE(cameras->allowSwitching);
        }
    }
    EXPECT_TRUE(switched);
    EXPECT_TRUE(marks->active_self());
    // Entering shows the marks and destroys the arrow, and neither is undone when the car leaves.
    EXPECT_FALSE(engine::ObjectRef(arrow));
    // The whole car (4.2 m) crossed the zone (3 m): about 7 m of driving, not one collider's width.
    EXPECT_GT(frames_inside, 20);
    EXPECT_EQ(cameras->currentIndex, 0);
    EXPECT_TRUE(cameras->allowSwitching);
}

}  // namespace
