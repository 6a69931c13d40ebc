/*
 * Exercises the driving components on small hand-built scenes: camera switching, the steering
 * wheel, the pause menu and the horn. Each test builds its objects in a fresh engine, sets public
 * fields before the first frame where start-up reads them, then calls methods or supplies input
 * and runs frames. The engine advances by a fixed 0.02 s a frame, so expected angles and times can
 * be worked out exactly from frame counts.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/kit/camera_manager.h"
#include "engine/kit/horn.h"
#include "engine/kit/pause_menu.h"
#include "engine/kit/steering_wheel.h"
#include "engine/ui/widgets.h"

namespace {

using namespace engine;
using namespace engine::kit;

class DrivingKitTest : public ::testing::Test {
protected:
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(DrivingKitTest, CameraManagerShowsExactlyOneAndWrapsUnlessForbidden) {
    SceneObject* rig = eng.create_object("Rig");
    auto* cm = rig->add_component<CameraManager>();
    SceneObject* cams[3];
    for (int i = 0; i < 3; ++i) {
        cams[i] = eng.create_object("Cam" + std::to_string(i));
        cm->cameras.emplace_back(cams[i]);
    }
    cm->currentIndex = 1;
    eng.run_frame();  // start shows the current camera
    // Gives one digit per camera in order, so a single comparison shows both which camera is on
    // and that the others are off.
    auto shown = [&] {
        std::string s;
        for (SceneObject* c : cams) s += c->active_self() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "010");
    cm->next_camera();
    EXPECT_EQ(shown(), "001");
    // From index 2, the last of three, the next camera is index 0.
    cm->next_camera();
    EXPECT_EQ(shown(), "100");
    cm->set_allow_switching(false);
    cm->next_camera();
    EXPECT_EQ(shown(), "100");
    cm->activate(2);  // direct activation still works
    EXPECT_EQ(shown(), "001");
    cm->activate(7);  // out of range: nothing changes
    cm->activate(-1);
    EXPECT_EQ(shown(), "001");
    EXPECT_EQ(cm->current_index(), 2);
}

TEST_F(DrivingKitTest, ACarWithoutCamerasTakesTheRigOfTheSceneItIsSpawnedInto) {
    SceneObject* rig = eng.create_object("Rig");
    auto* level = rig->add_component<CameraManager>();
    SceneObject* chase = eng.create_object("Chase");
    SceneObject* high = eng.create_object("High");
    level->cameras = {ObjectRef(chase), ObjectRef(high)};
    // The car's own list is left empty. The first frame fills it with the level's two cameras, and
    // the next_camera call below then moves from Chase to High.
    auto* car = eng.create_object("Car")->add_component<CameraManager>();
    eng.run_frame();
    ASSERT_EQ(car->cameras.size(), 2u);
    car->next_camera();
    EXPECT_FALSE(chase->active_self());
    EXPECT_TRUE(high->active_self());
}

TEST_F(DrivingKitTest, SteeringWheelFollowsDragClampsAndReturnsOnRelease) {
    SceneObject* wheel = eng.create_object("Wheel");
    auto* picture = wheel->add_component<Image>();
    auto* w = wheel->add_component<SteeringWheel>();
    const glm::vec2 c{100, 100};
    // Here y grows upwards, so (100, 200) is above the centre. The drags go round clockwise in
    // quarter turns, and the angle builds up as 90, 180, then 270, which is cut to 200. The
    // clamped value is the angle divided by 200, so a quarter turn gives 0.45.
    w->pointer_down({100, 200}, c);  // top of the wheel
    w->drag({200, 100});             // a quarter turn clockwise: right
    EXPECT_NEAR(w->angle(), 90.0f, 1e-3f);
    EXPECT_NEAR(w->clamped_value(), 90.0f / 200.0f, 1e-5f);
    w->drag({100, 0});
    w->drag({0, 100});  // three quarters: past the 200° stop
    EXPECT_NEAR(w->angle(), 200.0f, 1e-3f);
    EXPECT_NEAR(w->clamped_value(), 1.0f, 1e-6f);
    w->drag({100, 100});  // onto the centre: no angle, nothing changes
    EXPECT_NEAR(w->angle(), 200.0f, 1e-3f);
    // The picture's rotation is checked only after a frame has run.
    eng.run_frame();
    EXPECT_NEAR(picture->rotation, 200.0f, 1e-3f) << "the picture turns with the wheel";
    w->pointer_up();
    // At 300 degrees a second a frame takes off 6 degrees, so two frames bring 200 down to 188.
    eng.run_frame();  // 0.02 s at 300°/s
    eng.run_frame();
    EXPECT_NEAR(w->angle(), 200.0f - 12.0f, 1e-3f);
    EXPECT_EQ(picture->rotation, w->angle());
    // The remaining 188 degrees need 32 frames. Running 60 also shows that the wheel stops at
    // exactly zero and does not swing past it.
    for (int i = 0; i < 60; ++i) eng.run_frame();
    EXPECT_EQ(w->angle(), 0.0f);
    EXPECT_EQ(picture->rotation, 0.0f);
}

TEST_F(DrivingKitTest, PauseMenuStopsAndRestoresGameTime) {
    SceneObject* panel = eng.create_object("PausePanel");
    panel->set_active(false);
    SceneObject* controls = eng.create_object("Controls");
    auto* pm = eng.create_object("Pause")->add_component<PauseMenu>();
    pm->menu = ObjectRef(panel);
    pm->hideWhileOpen.emplace_back(controls);
    pm->open();
    EXPECT_TRUE(pm->is_open());
    EXPECT_TRUE(panel->active_self());
    EXPECT_FALSE(controls->active_self());
    EXPECT_EQ(eng.time().time_scale, 0.0f);
    // With the time scale at 0, a whole frame must leave game time exactly where it was.
    const double t = eng.time().time;
    eng.run_frame();
    EXPECT_EQ(eng.time().time, t);
    pm->resume();
    EXPECT_FALSE(pm->is_open());
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(controls->active_self());
    EXPECT_EQ(eng.time().time_scale, 1.0f);
}

TEST_F(DrivingKitTest, PauseMenuOpensOnEscapePOrFocusLossUnlessAResultMenuIsUp) {
    ScriptedInput input;
    eng.add_module(&input);
    SceneObject* panel = eng.create_object("PausePanel");
    panel->set_active(false);
    SceneObject* result = eng.create_object("FinishMenu");
    result->set_active(false);
    auto* pm = eng.create_object("Pause")->add_component<PauseMenu>();
    pm->menu = ObjectRef(panel);
    pm->keyboardToggle = pm->pauseOnFocusLoss = true;
    pm->blockedBy.emplace_back(result);
    eng.run_frame();
    // The same key opens and closes the menu, so each pass ends closed and the next key starts
    // from the same state.
    for (Key k : {Key::Escape, Key::P}) {
        input.tap(k);
        eng.run_frame();
        EXPECT_TRUE(pm->is_open()) << key_name(k);
        EXPECT_EQ(eng.time().time_scale, 0.0f);
        input.tap(k);
        eng.run_frame();
        EXPECT_FALSE(pm->is_open()) << key_name(k);
    }
    // Marks the loss in the coming input frame. Unlike the keys, a loss of focus only opens the
    // menu: the repeat below must not close it.
    input.next().focus_lost = true;
    eng.run_frame();
    EXPECT_TRUE(pm->is_open());
    eng.run_frame();  // a second loss while open changes nothing
    input.next().focus_lost = true;
    eng.run_frame();
    EXPECT_TRUE(pm->is_open());
    // The menu is closed first, so that the final check can tell a blocked opening from a menu
    // that was already open. Both ways of opening are then tried with the result menu showing.
    pm->resume();
    result->set_active(true);
    input.tap(Key::Escape);
    eng.run_frame();
    input.next().focus_lost = true;
    eng.run_frame();
    EXPECT_FALSE(pm->is_open()) << "the result menu is up";
    EXPECT_EQ(eng.time().time_scale, 1.0f);
}

TEST_F(DrivingKitTest, HornLoopsWhileOn) {
    SceneObject* car = eng.create_object("Car");
    auto* horn = car->add_component<Horn>();
    horn->horn_on();
    horn->horn_on();  // asked every frame while held
    // The test adds no AudioSource to the car, so finding one here shows that the horn supplies
    // its own.
    auto* src = car->get_component<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(horn->is_on());
    EXPECT_TRUE(src->is_playing());
    EXPECT_TRUE(src->loop);
    for (int i = 0; i < 200; ++i) eng.run_frame();  // 4 s: still going
    EXPECT_TRUE(src->is_playing());
    horn->horn_off();
    EXPECT_FALSE(horn->is_on());
    EXPECT_FALSE(src->is_playing());
}

}  // namespace
