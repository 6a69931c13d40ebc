/*
 * Runs the car's input component on its own, with scripted keys, axes and tilt, an in-memory
 * preference store, and no physics or UI module. The on-screen controls are therefore played by
 * calling the component's methods directly, as a button would. A typical test saves a preference,
 * builds a car, runs one frame so the component starts and finds its controller, then gives input
 * and reads back motorInput, steerInput, handBrake or what is shown. The order matters:
 * preferences are read at the start, so they must be saved before the first frame, and driving
 * input counts from the second.
 */
#include "game/vehicle/input_system.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/kit/horn.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/vehicle/controll_selection.h"
#include "game/vehicle/vehicle_lights.h"

namespace {

using engine::Key;
using game::InputSystem;
using game::InputType;

class InputSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.set_prefs(&prefs);
        eng.add_module(&input);
    }

    // A car with its controller, horn and driving input; panels start as the scene would
    // rarely leave them (wheel hidden, arrows shown) so every change is visible.
    InputSystem* make_car(InputType family) {
        // A second call overwrites the fixture's pointers but leaves the earlier objects in the
        // scene. A test that runs frames in a loop has to destroy them before its next case.
        car = eng.create_object("Car");
        car->set_tag("Player");
        car->add_component<engine::kit::VehicleController>();
        horn = car->add_component<engine::kit::Horn>();
        wheel_panel = eng.create_object("Wheel");
        arrow_panel = eng.create_object("Arrows");
        wheel_panel->set_active(false);
        sys = car->add_component<InputSystem>();
        // These fields are filled in after add_component and still take effect, because the
        // component acts on them at its start, in the next frame.
        sys->controllType = family;
        sys->sWheel = wheel_panel;
        sys->arrowKeys = arrow_panel;
        return sys;
    }

    // The store and the input module are declared before the engine, which is given their
    // addresses. Members are destroyed in reverse order, so both outlive the engine that uses
    // them.
    engine::PrefStore prefs{":memory:"};
    engine::ScriptedInput input;
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::SceneObject* car = nullptr;
    engine::SceneObject* wheel_panel = nullptr;
    engine::SceneObject* arrow_panel = nullptr;
    engine::kit::Horn* horn = nullptr;
    InputSystem* sys = nullptr;
};

TEST_F(InputSystemTest, SavedControlTypeChoosesTheSteeringSourceAtStart) {
    struct Case {
        std::optional<int> saved;
        bool wheel_shown, arrows_shown, wheel_control, tilt;
    };
    // The expected panels depend on the starting state of make_car. Values 1 and 2 expect the same
    // results because the arrows are shown from the outset.
    const Case cases[] = {
        {std::nullopt, true, false, true, false},  // first run: the wheel
        {0, true, false, true, false},
        {1, false, true, false, false},
        {3, false, false, false, true},
        {2, false, true, false, false},  // no source; panels as the scene set them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "missing");
        // Clears the value of the previous case; without this the missing case would depend on its
        // place in the table.
        prefs.delete_all();
        if (c.saved) prefs.set_int("ControlType", *c.saved);
        make_car(InputType::Mobile);
        eng.run_frame();
        EXPECT_EQ(wheel_panel->active_self(), c.wheel_shown);
        EXPECT_EQ(arrow_panel->active_self(), c.arrows_shown);
        EXPECT_EQ(sys->sWheelControl, c.wheel_control);
        EXPECT_EQ(sys->accelInput, c.tilt);
        car->destroy();
        wheel_panel->destroy();
        arrow_panel->destroy();
        // Lets the pending destruction finish, so the old car's input is gone before the next car
        // starts.
        eng.run_frame();
    }
}

TEST_F(InputSystemTest, ControlChoiceMadeWhileDrivingWaitsForTheNextStart) {
    prefs.set_int("ControlType", 1);
    make_car(InputType::Mobile);
    eng.run_frame();
    auto* chooser = eng.create_object("Options")->add_component<game::ControllSelection>();
    // The choice is stored at once, but the running car has already read 1 at its start. It keeps
    // the arrows and leaves tilt off even after another frame.
    chooser->SelectControl(3);
    eng.run_frame();
    EXPECT_EQ(prefs.get_int("ControlType"), 3);
    EXPECT_FALSE(sys->accelInput);
    EXPECT_TRUE(arrow_panel->active_self());

    chooser->SetFalse(&chooser->object());
    EXPECT_FALSE(chooser->object().active_self());
}

// The controller is looked up after the input step of the first frame. An axis held at 1
// throughout leaves motorInput at 0 in frame one and sets it to 1 in frame two.
TEST_F(InputSystemTest, NothingReachesTheCarBeforeTheEndOfTheFirstFrame) {
    make_car(InputType::Keyboard);
    input.set_axis("Vertical", 1.0f);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->motorInput, 0.0f);  // the controller was not known yet
    EXPECT_TRUE(sys->controller);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->motorInput, 1.0f);
}

TEST_F(InputSystemTest, TiltKeepsTheLastValueReadOutsideTheDeadBand) {
    prefs.set_int("ControlType", 3);
    make_car(InputType::Mobile);
    eng.run_frame();
    struct Step {
        float tilt, steer;
    };
    // The dead band runs from -0.2 to 0.2 with both ends inside it. After 0.21 is accepted,
    // readings of 0.1, -0.2 and 0.2 leave the steering at 0.21, and -0.3 replaces it. Holding the
    // device level therefore does not centre the steering.
    const Step steps[] = {{0.5f, 0.5f}, {0.21f, 0.21f}, {0.1f, 0.21f}, {-0.2f, 0.21f}, {0.2f, 0.21f}, {-0.3f, -0.3f}};
    for (const Step& s : steps) {
        input.set_acceleration({s.tilt, 0.0f, -1.0f});
        eng.run_frame();
        EXPECT_FLOAT_EQ(sys->steerInput, s.steer) << "tilt " << s.tilt;
    }
}

TEST_F(InputSystemTest, PedalsFollowTheGear) {
    struct Case {
        bool reversing;
        void (InputSystem::*pedal)();
        float motor;
    };
    const Case cases[] = {
        {false, &InputSystem::Throttle, 1.0f},
        {false, &InputSystem::Geri, 0.0f},  // the back pedal only cuts the throttle in forward gear
        {true, &InputSystem::Throttle, -1.0f},
        {true, &InputSystem::Geri, -1.0f},
    };
    InputSystem* s = make_car(InputType::Mobile);
    for (const Case& c : cases) {
        // Starts from a value no pedal produces, so an expected 0 or -1 must have been written by
        // the pedal itself. No frame runs here: the pedal methods set motorInput directly.
        s->motorInput = 0.5f;
        s->reversing = c.reversing;
        (s->*c.pedal)();
        EXPECT_FLOAT_EQ(s->motorInput, c.motor) << "reversing " << c.reversing;
    }
}

TEST_F(InputSystemTest, ReleaseOperationsActOnlyInTheTouchFamily) {
    for (InputType family : {InputType::Keyboard, InputType::Mobile}) {
        InputSystem* s = make_car(family);
        // Automatic would switch to the touch family at the first press: fix the family.
        s->set_control_family(family == InputType::Keyboard ? game::ControlFamily::Keyboard
                                                            : game::ControlFamily::OnScreen);
        // The presses write 1 and -1 in both families. With the keyboard family fixed the two
        // releases leave those values standing, and with the touch family they return both to 0.
        s->Throttle();
        s->Steer(false);
        s->ThrottleRelease();
        s->SteerRelease();
        const bool touch = family == InputType::Mobile;
        EXPECT_FLOAT_EQ(s->motorInput, touch ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(s->steerInput, touch ? 0.0f : -1.0f);
    }
}

TEST_F(InputSystemTest, TouchValuesPersistAndReverseWaitsForTheNextPedalPress) {
    make_car(InputType::Mobile);
    eng.run_frame();
    sys->Throttle();
    sys->Brake(true);
    // Two frames with nothing pressed again show that no per-frame step clears the touch values.
    eng.run_frame();
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->motorInput, 1.0f);
    EXPECT_TRUE(sys->handBrake);
    // Changing gear flips the flag but leaves motorInput alone, so a throttle already held stays
    // at 1. The next press applies the new gear and gives -1.
    sys->ToggleReversing();  // no picture set: still changes gear
    EXPECT_TRUE(sys->reversing);
    EXPECT_FLOAT_EQ(sys->motorInput, 1.0f);
    sys->Throttle();
    EXPECT_FLOAT_EQ(sys->motorInput, -1.0f);
}

TEST_F(InputSystemTest, KeyboardRecomputesEveryFrameAndPullingBackOnlyBrakes) {
    make_car(InputType::Keyboard);
    auto* gear = eng.create_object("Gear")->add_component<engine::Image>();
    sys->reverseImage = gear;
    sys->reverseOnSprite = "arrow_down";
    sys->reverseOffSprite = "arrow_up";
    eng.run_frame();

    // A negative axis is not passed on as reverse drive: the motor gets 0 and the hand brake goes
    // on. Driving backwards needs the reverse gear.
    input.set_axis("Vertical", -1.0f);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->motorInput, 0.0f);
    EXPECT_TRUE(sys->handBrake);

    // The axis and the gear key arrive in the same frame to pin down their order. That frame still
    // yields 1, and the next one, with the gear already changed, yields -1.
    input.set_axis("Vertical", 1.0f);
    input.tap(Key::R);
    eng.run_frame();
    EXPECT_TRUE(sys->reversing);
    EXPECT_EQ(gear->sprite, "arrow_down");
    EXPECT_FLOAT_EQ(sys->motorInput, 1.0f);  // the throttle was read before the gear changed
    EXPECT_FALSE(sys->handBrake);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->motorInput, -1.0f);

    // The axis is still at 1, which does not brake, so the hand brake here comes from Space alone.
    input.hold(Key::Space);
    eng.run_frame();
    EXPECT_TRUE(sys->handBrake);
}

// Holding Space does not mute the horn; letting it go does, for that one frame, and it overrides a
// held H. H is read as a held key, not as a press, so the horn returns one frame later.
TEST_F(InputSystemTest, ReleasingSpaceSilencesTheHornEvenWhileHIsHeld) {
    make_car(InputType::Keyboard);
    eng.run_frame();
    input.hold(Key::H);
    input.hold(Key::Space);
    eng.run_frame();
    EXPECT_TRUE(horn->is_on());
    input.release(Key::Space);
    eng.run_frame();
    EXPECT_FALSE(horn->is_on());
    eng.run_frame();
    EXPECT_TRUE(horn->is_on());  // back on while H stays held
    input.release(Key::H);
    eng.run_frame();
    EXPECT_FALSE(horn->is_on());
}

TEST_F(InputSystemTest, KeyboardAxisWinsOverTiltAndWheel) {
    prefs.set_int("ControlType", 3);
    make_car(InputType::Keyboard);
    sys->sWheelControl = true;  // both sources on at once
    eng.run_frame();
    // A tilt of 0.9 lies well outside the dead band, so it would show up in steerInput if tilt had
    // the last word.
    input.set_acceleration({0.9f, 0.0f, -1.0f});
    input.set_axis("Horizontal", -0.25f);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->steerInput, -0.25f);
    // A centred axis still wins: the result is 0, not a fallback to the tilt of 0.9.
    input.set_axis("Horizontal", 0.0f);
    eng.run_frame();
    EXPECT_FLOAT_EQ(sys->steerInput, 0.0f);
}

TEST_F(InputSystemTest, AutomaticControlsFollowWhicheverThePlayerUsedLast) {
    make_car(InputType::Keyboard);  // as the car template sets it
    eng.run_frame();
    eng.run_frame();
    // The mouse on the gas pedal drives, and keeps driving with no key held.
    sys->Throttle();
    // The keyboard family recomputes the throttle from its axis, now 0, so the pedal's value lasts
    // only if the press also switched the family. The check reads the vehicle controller to prove
    // that the value got through to the car.
    eng.run_frame();
    eng.run_frame();
    EXPECT_EQ(sys->controllType, InputType::Mobile);
    EXPECT_FLOAT_EQ(car->get_component<engine::kit::VehicleController>()->motor_input(), 1.0f);
    sys->ThrottleRelease();
    eng.run_frame();
    EXPECT_FLOAT_EQ(car->get_component<engine::kit::VehicleController>()->motor_input(), 0.0f);
    // A key takes over at once...
    input.set_axis("Vertical", -1.0f);
    eng.run_frame();
    EXPECT_EQ(sys->controllType, InputType::Keyboard);
    EXPECT_TRUE(sys->handBrake);
    // The keyboard family is in charge now, so centring the axis is enough to release the brake.
    // In the touch family it would stay on until released.
    input.set_axis("Vertical", 0.0f);
    eng.run_frame();
    EXPECT_FALSE(sys->handBrake);
    // ...and so does the hand-brake button.
    sys->Brake(true);
    eng.run_frame();
    EXPECT_EQ(sys->controllType, InputType::Mobile);
    EXPECT_TRUE(sys->handBrake);
}

TEST_F(InputSystemTest, ControlsSettingFixesTheFamilyAndKeyboardOnlyHidesTheTouchControls) {
    struct Case {
        std::optional<int> saved;
        InputType family_after_pedal;
        bool pedals_shown;
    };
    // Saved 1 fixes the keyboard and 2 fixes the on-screen controls; 0, a missing value and an
    // unknown one all mean automatic.
    const Case cases[] = {
        {std::nullopt, InputType::Mobile, true},
        {0, InputType::Mobile, true},
        {1, InputType::Keyboard, false},
        {2, InputType::Mobile, true},
        {7, InputType::Mobile, true},  // unknown: automatic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "missing");
        prefs.delete_all();
        if (c.saved) prefs.set_int("Controls", *c.saved);
        make_car(InputType::Keyboard);
        engine::SceneObject* pedals = eng.create_object("Pedals");
        sys->touchControls.emplace_back(pedals);
        eng.run_frame();
        eng.run_frame();
        EXPECT_EQ(pedals->active_self(), c.pedals_shown);
        // With no steering choice saved the wheel is the default, so its panel appears along with
        // the pedals, except when the keyboard is fixed.
        EXPECT_EQ(wheel_panel->active_self(), c.pedals_shown);
        sys->Throttle();
        eng.run_frame();
        EXPECT_EQ(sys->controllType, c.family_after_pedal);
        // On-screen only: keys never take over.
        input.set_axis("Vertical", -1.0f);
        eng.run_frame();
        // An empty optional compares unequal to 2, so the missing case also expects the key to
        // brake.
        EXPECT_EQ(sys->handBrake, c.saved != 2);
        // The scripted input outlives the car, and an axis left at -1 would reach the next case.
        input.set_axis("Vertical", 0.0f);
        car->destroy();
        pedals->destroy();
        wheel_panel->destroy();
        arrow_panel->destroy();
        eng.run_frame();
    }
}

// The labels name the gear the car is in, while the button's marker names the gear a press would
// select, so the two are opposites. Both must follow a change made by key as well as by button.
TEST_F(InputSystemTest, GearLabelsShowTheGear) {
    make_car(InputType::Keyboard);
    auto* button = eng.create_object("GearButton")->add_component<engine::Text>();
    auto* hud = eng.create_object("HudGear")->add_component<engine::Text>();
    sys->gearLabels = {engine::Handle<engine::Text>(button), engine::Handle<engine::Text>(hud)};
    // The on-screen gear button: its "R" marker while driving forwards, its "D" one in reverse.
    engine::SceneObject* gear = eng.create_object("Gear");
    sys->reverseImage = gear->add_component<engine::Image>();
    auto* marks = gear->add_component<game::ilerigeri>();
    engine::SceneObject* to_drive = eng.create_object("Ileri", gear);
    engine::SceneObject* to_reverse = eng.create_object("Geri", gear);
    marks->ileri = to_drive;
    marks->geri = to_reverse;
    eng.run_frame();
    EXPECT_EQ(button->text, "D");
    EXPECT_EQ(hud->text, "D");
    EXPECT_TRUE(to_reverse->active_self());
    eng.run_frame();
    input.tap(Key::R);
    eng.run_frame();
    EXPECT_EQ(button->text, "R");
    EXPECT_EQ(hud->text, "R");
    EXPECT_TRUE(to_drive->active_self()) << "the key changed the gear: the button offers D";
    EXPECT_FALSE(to_reverse->active_self());
    // No frame runs after this call: labels and markers are updated within it.
    sys->ToggleReversing();
    EXPECT_EQ(hud->text, "D");
    EXPECT_TRUE(to_reverse->active_self());
    EXPECT_FALSE(to_drive->active_self());
}

TEST_F(InputSystemTest, WithoutAVehicleControllerTheInputStaysIdle) {
    car = eng.create_object("Car");
    sys = car->add_component<InputSystem>();
    input.set_axis("Vertical", 1.0f);
    input.tap(Key::C);
    eng.run_frame();
    // The second frame is the telling one, since a car with a controller would have motorInput at
    // 1 by then.
    eng.run_frame();
    EXPECT_FALSE(sys->controller);
    EXPECT_FLOAT_EQ(sys->motorInput, 0.0f);
}

}  // namespace
