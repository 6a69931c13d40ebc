/*
 * Checks how scripted keys, sticks, pointers and touches become the key states and named axes a
 * game reads, and how axis configuration files are accepted or refused. Device changes set on a
 * ScriptedInput take effect when it advances, either through run_frame() once it is added to an
 * engine or through a direct step() with a chosen time. The tests therefore set the devices,
 * advance, and then read. Configuration tests need no engine and look at the loaded axes or at the
 * error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/axis_config.h"
#include "engine/input/scripted_input.h"

namespace {

using engine::AxisConfig;
using engine::Engine;
using engine::EngineOptions;
using engine::Input;
using engine::Key;
using engine::ScriptedInput;
using engine::Touch;
using engine::TouchPhase;

// The three answers for one key, read together so that they belong to the same frame.
struct KeyState {
    bool down, held, up;
};

TEST(InputKeys, PressHoldReleaseAndTapReachTheGameFrameByFrame) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    ScriptedInput in;
    eng.add_module(&in);
    ASSERT_EQ(&eng.input(), &in);

    // Queries through the engine each time it is called, so it reports the latest frame and also
    // covers the module hookup.
    auto state = [&] {
        return KeyState{eng.input().key_down(Key::W), eng.input().key(Key::W), eng.input().key_up(Key::W)};
    };
    in.hold(Key::W);
    eng.run_frame();
    EXPECT_TRUE(state().down && state().held && !state().up);
    eng.run_frame();
    EXPECT_TRUE(!state().down && state().held && !state().up);
    in.release(Key::W);
    eng.run_frame();
    // The release shows for one frame; the next check finds all three answers false.
    EXPECT_TRUE(!state().down && !state().held && state().up);
    eng.run_frame();
    EXPECT_TRUE(!state().down && !state().held && !state().up);

    // A press and release inside one frame is seen as both, but never as held.
    in.tap(Key::W);
    eng.run_frame();
    EXPECT_TRUE(state().down && !state().held && state().up);
    eng.run_frame();
    EXPECT_FALSE(state().down || state().up);

    // Out-of-range keys read as not pressed rather than touching memory they do not own.
    EXPECT_FALSE(eng.input().key(Key::Count));
    EXPECT_FALSE(eng.input().key(static_cast<Key>(9999)));
}

TEST(InputKeys, WithNoInputModuleEveryQueryIsIdle) {
    Engine eng;
    const Input& in = eng.input();
    EXPECT_FALSE(in.key(Key::Space));
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.touch_count(), 0);
    // Idle does not mean zero everywhere: acceleration reads one unit along negative z, and the
    // screen has a usable size.
    EXPECT_EQ(in.acceleration(), glm::vec3(0, 0, -1));
    EXPECT_EQ(in.screen_size(), glm::ivec2(1280, 720));
}

// "Horizontal" with the standard smoothing: 3 units/s towards the key, 3 units/s back.
TEST(InputAxes, KeyAxisRampsSnapsAndFallsBack) {
    ScriptedInput in;
    // The full set of keys held for one step, with the smoothed and the unsmoothed axis value
    // expected after it.
    struct Step {
        std::vector<Key> held;
        float value;
        float raw;
    };
    // Steps last 0.1 s, so 3 units/s moves the value by 0.3. With A and D together the raw value
    // is 0 and -0.3 returns to 0; in the last row 0.9 + 0.3 would be 1.2 and is limited to 1.
    const std::vector<Step> steps = {
        {{Key::D}, 0.3f, 1.0f},         {{Key::D}, 0.6f, 1.0f},     {{}, 0.3f, 0.0f},  // gravity pulls back
        {{Key::A}, -0.3f, -1.0f},  // snap: the opposite key starts from 0, not from 0.3
        {{Key::A, Key::D}, 0.0f, 0.0f}, {{Key::Right}, 0.3f, 1.0f},  // either bound key drives the axis
        {{Key::Right}, 0.6f, 1.0f},     {{Key::Right}, 0.9f, 1.0f}, {{Key::Right}, 1.0f, 1.0f},  // never past 1
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Releases every key the table uses, so a row does not inherit keys from the row before.
        for (Key k : {Key::A, Key::D, Key::Right}) in.release(k);
        for (Key k : steps[i].held) in.hold(k);
        in.step(0.1f);
        EXPECT_NEAR(in.axis("Horizontal"), steps[i].value, 1e-5f) << "step " << i;
        EXPECT_EQ(in.axis_raw("Horizontal"), steps[i].raw) << "step " << i;
    }
    EXPECT_EQ(in.axis("No Such Axis"), 0.0f);
}

TEST(InputAxes, StickDrivesMovementAxesDirectlyAndJumpIsAButton) {
    ScriptedInput in;
    in.set_stick({0.5f, -0.75f});
    in.step(0.02f);
    // The stick value arrives whole after 0.02 s; ramping at 3 units/s would have reached just
    // 0.06.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -0.75f);
    in.set_stick({0.05f, 0.0f});  // resting stick inside its dead zone: keys rule again
    in.hold(Key::W);
    in.step(0.1f);
    // Vertical does not ramp like Horizontal, which would stand at 0.3 after the same 0.1 s.
    EXPECT_NEAR(in.axis("Vertical"), 1.0f, 1e-5f) << "the pedal keys answer at once";
    in.release(Key::W);
    in.step(0.02f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f) << "and let go at once";

    in.set_pad_button(engine::PadButton::A, true);
    in.step(0.02f);
    EXPECT_TRUE(in.button("Jump") && in.button_down("Jump"));
    in.set_pad_button(engine::PadButton::A, false);
    in.hold(Key::Space);
    in.step(0.02f);
    // The button changes hands within one step: the pad lets go while the key goes down. Both
    // edges are reported, and the button counts as held through the key.
    EXPECT_TRUE(in.button("Jump") && in.button_down("Jump") && in.button_up("Jump"));
}

TEST(InputAxes, PointerAxesFollowTheMouseOrTheFirstTouch) {
    ScriptedInput in;
    in.set_mouse_position({100, 100});
    // Sets the starting position, so the next step measures a move of (30, -10) from here. At 0.1
    // per unit that gives 3 and -1.
    in.step(0.02f);
    in.set_mouse_position({130, 90});
    in.scroll(2.0f);
    in.step(0.02f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0.2f);  // 0.1 per notch
    // With no new movement or scrolling the axes fall straight back to zero, as they report change
    // per step.
    in.step(0.02f);
    EXPECT_EQ(in.axis("Mouse X"), 0.0f);
    EXPECT_EQ(in.axis("Mouse ScrollWheel"), 0.0f);

    in.set_touches({Touch{0, {10, 10}, {20, 40}, TouchPhase::Moved}, Touch{1, {50, 50}, {-5, 0}, TouchPhase::Moved}});
    in.step(0.02f);
    // The first touch's 20 gives 2; adding the second touch's -5 would have given 1.5.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 4.0f);
    EXPECT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(1).finger_id, 1);
    EXPECT_EQ(in.touch(5).finger_id, 0);  // out of range reads as an empty touch
}

TEST(InputConfig, ShippedInputJsonLoadsWithTheGameAxes) {
    ScriptedInput in;
    std::string error;
    ASSERT_TRUE(in.load_config(std::string(PARKADE_SOURCE_DIR) + "/content", error)) << error;
    for (const char* name : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Jump"}) {
        // find() returns an index, and a negative one means there is no such axis.
        EXPECT_GE(in.config().find(name), 0) << name;
    }
}

TEST(InputConfig, BrokenAxisFilesAreRefusedWithThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages carry the path of the offending value. The last text is cut off in mid-array,
    // so the check asks just for the file name.
    const Case cases[] = {
        {R"({})", "/axes: expected an array"},
        {R"({"axes": [{"positive": ["W"]}]})", "/axes/0: an axis needs a \"name\""},
        {R"({"axes": [{"name": "H", "positive": ["Q9"]}]})", "/axes/0/positive/0: unknown key"},
        {R"({"axes": [{"name": "H", "speed": 3}]})", "/axes/0/speed: unknown field"},
        {R"({"axes": [{"name": "H", "gravity": -1}]})", "/axes/0/gravity: must be a number"},
        {R"({"axes": [{"name": "H", "dead": 2}]})", "/axes/0/dead: must be a number"},
        {R"({"axes": [{"name": "H", "mouse": "z"}]})", "/axes/0/mouse: expected"},
        {R"({"axes": [{"name": "H", "pad_button": "Z"}]})", "/axes/0/pad_button: unknown controller button"},
        {R"({"axes": [{"name": "H"}, {"name": "H"}]})", "/axes/1/name: axis \"H\" is defined twice"},
        {R"({"axes": [)", "input.json"},
    };
    for (const Case& c : cases) {
        // Starts from the defaults so that there is something to lose: a refused file must leave
        // "Horizontal" in place.
        AxisConfig config = AxisConfig::defaults();
        std::string error;
        EXPECT_FALSE(AxisConfig::from_json_text(c.json, "input.json", config, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " -> " << error;
        // The message has to stay on one line, even when it comes from the JSON parser.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_GE(config.find("Horizontal"), 0) << "a refused file leaves the config alone";
    }
}

}  // namespace
