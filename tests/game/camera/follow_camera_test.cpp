/*
 * Runs the drag and touch-orbit cameras inside an engine with scripted input and checks when they
 * find a target and when they may move. Start-up work is spread over time, so tests look once
 * after the first frame and again after 0.4 seconds. The drag switch acts on an orbit camera
 * elsewhere in the scene by setting its canDrag flag.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "game/camera/drag_camera.h"
#include "game/camera/touch_orbit_camera.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

class FollowCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&input);
    }
    // Counts time in steps of 0.02, the engine's fixed step, so 0.4 means about 20 frames. Float
    // rounding can add one, so tests should not depend on the exact count.
    void run_seconds(float s) {
        for (float t = 0.0f; t < s; t += 0.02f) eng.run_frame();
    }
    SceneObject* make_car() {
        SceneObject* car = eng.create_object("Car");
        car->set_tag("Player");
        car->transform().set_position({3.0f, 0.0f, 4.0f});
        return car;
    }
    // Puts an engine::Camera on the object before the follow component, which needs one beside it
    // to move.
    template <class Cam>
    Cam* make_camera(const char* name) {
        SceneObject* o = eng.create_object(name);
        o->add_component<engine::Camera>();
        return o->add_component<Cam>();
    }

    engine::ScriptedInput input;
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(FollowCameraTest, DragSwitchTurnsItselfOffWithoutTheOrbitCamera) {
    auto* sw = eng.create_object("Switch")->add_component<game::DragCamera>();
    eng.run_frame();
    EXPECT_FALSE(sw->enabled());
    sw->EnableDrag(true);  // harmless
}

TEST_F(FollowCameraTest, DragSwitchFindsTheOrbitCameraByNameAndOpensItsGate) {
    // The object's name is the lookup key, so it must match what the switch searches for. Both
    // objects exist before the first frame, when the search happens.
    auto* orbit = make_camera<game::CameraMove>("Camera-4-Orbit");
    auto* sw = eng.create_object("Switch")->add_component<game::DragCamera>();
    eng.run_frame();
    ASSERT_TRUE(sw->enabled());
    EXPECT_EQ(sw->cm.get(), orbit);
    sw->EnableDrag(true);
    EXPECT_TRUE(orbit->canDrag);
    sw->EnableDrag(false);
    EXPECT_FALSE(orbit->canDrag);
}

TEST_F(FollowCameraTest, StartSequencesFollowTheMemberTable) {
    SceneObject* car = make_car();
    auto* deneme = make_camera<game::cameraDeneme>("A");
    auto* move2 = make_camera<game::CameraMove2>("B");
    auto* move = make_camera<game::CameraMove>("C");
    auto* garage = make_camera<game::cameraDeneme>("D");
    // Set before the first frame so that the start sequence already sees it. With it set, the same
    // class that finds the car as "A" stays without a target.
    garage->isGarage = true;
    eng.run_frame();
    EXPECT_TRUE(deneme->gate);
    EXPECT_FALSE(move2->gate);
    EXPECT_FALSE(move->canDrag);
    EXPECT_FALSE(deneme->target);  // looked up only after the delay

    run_seconds(0.4f);
    EXPECT_EQ(deneme->target.get(), car);
    EXPECT_EQ(move2->target.get(), car);
    EXPECT_FALSE(move->target);  // its target comes from the scene only
    EXPECT_FALSE(garage->target);
    EXPECT_FLOAT_EQ(move->x, -15.0f);
    EXPECT_FLOAT_EQ(garage->x, -15.0f);
}

TEST_F(FollowCameraTest, OrbitCameraMovesOnlyWithGateTargetAndCamera) {
    SceneObject* car = make_car();
    auto* move = make_camera<game::CameraMove>("Orbit");
    move->target = car;
    SceneObject* no_camera = eng.create_object("Bare");
    // The start-sequence test shows that this class opens its own gate and finds the car unaided,
    // so the missing engine::Camera is the condition under test here.
    auto* bare = no_camera->add_component<game::cameraDeneme>();
    run_seconds(0.4f);
    EXPECT_EQ(move->transform().position(), glm::vec3(0.0f));  // gate closed
    EXPECT_EQ(bare->transform().position(), glm::vec3(0.0f));  // no camera on its object

    // Target and camera were already in place, so opening the gate is the one change. A single
    // frame is enough to put the camera at its orbit distance from the car.
    move->canDrag = true;
    eng.run_frame();
    const glm::vec3 to_car = car->transform().position() - move->transform().position();
    EXPECT_NEAR(glm::length(to_car), move->distance, 1e-4f);
}

}  // namespace
