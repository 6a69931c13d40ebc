/*
 * Sets slider, drop-down and toggle values from code and compares the calls that reach a recording
 * probe, then loads scenes with faulty bindings and expects a refusal. The fixture wires the three
 * widgets to one probe, so a single list shows which events fired and in what order. Taking that
 * list also empties it, which lets a check cover just the calls since the previous one. The load
 * test builds its own world for each row and looks for the reason in the captured log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/ui/widgets.h"
#include "ui_test_support.h"

namespace {

using ui_test::UiWorld;
using Calls = std::vector<std::string>;

// A slider and a drop-down wired to the probe, built in code.
struct WidgetValueTest : ::testing::Test {
    void SetUp() override {
        ui_test::register_probe();
        logic = w.eng.create_object("Logic");
        probe = logic->add_component<ui_test::UiProbe>();
        auto* obj = w.eng.create_object("Widgets");
        slider = obj->add_component<engine::Slider>();
        drop = obj->add_component<engine::Dropdown>();
        toggle = obj->add_component<engine::Toggle>();
        slider->onValueChanged.push_back(binding("Volume"));
        drop->onValueChanged.push_back(binding("Pick"));
        toggle->onValueChanged.push_back(binding("Flag"));
    }
    // Leaves the binding's own argument unset, so the widget's new value is what reaches the
    // operation: a slider at 4.25 bound to Volume records one Volume call carrying 4.25.
    engine::Binding binding(const char* op) {
        engine::Binding b;
        b.target = engine::ObjectRef(logic);
        b.component = "UiProbe";
        b.op = op;
        return b;
    }
    Calls take() { return std::exchange(probe->calls, {}); }

    // The raw pointers below refer to objects living in this world's engine and are valid only
    // while it exists. GoogleTest builds a new fixture per test, so values and recorded calls do
    // not carry over between tests.
    UiWorld w;
    engine::SceneObject* logic = nullptr;
    ui_test::UiProbe* probe = nullptr;
    engine::Slider* slider = nullptr;
    engine::Dropdown* drop = nullptr;
    engine::Toggle* toggle = nullptr;
};

TEST_F(WidgetValueTest, SliderClampsRoundsAndReportsOnlyRealChanges) {
    slider->minValue = 0.0f;
    slider->maxValue = 10.0f;
    struct Step {
        float set;
        bool whole;
        float value;
        bool event;
    };
    // The rows run in order on one slider, so a row's result is the next row's starting value. 6.6
    // rounds to 7 and fires; 7.2 then rounds to the same 7 and stays silent; NaN and infinity must
    // leave that 7 alone. Reordering rows changes which of them count as changes.
    const Step steps[] = {
        {4.25f, false, 4.25f, true},
        {4.25f, false, 4.25f, false},  // unchanged: silent
        {-3.0f, false, 0.0f, true},    // below the range
        {99.0f, false, 10.0f, true},   // above it
        {6.6f, true, 7.0f, true},      // whole numbers round
        {7.2f, true, 7.0f, false},     // ... and rounding back to the same value is no change
        {std::numeric_limits<float>::quiet_NaN(), false, 7.0f, false},
        {std::numeric_limits<float>::infinity(), false, 7.0f, false},
    };
    for (const Step& s : steps) {
        slider->wholeNumbers = s.whole;
        slider->set_value(s.set);
        EXPECT_FLOAT_EQ(slider->value, s.value) << "set " << s.set;
        // Taking the calls here also clears them, so the next row counts its own events alone.
        EXPECT_EQ(take().size(), s.event ? 1u : 0u) << "set " << s.set;
    }
    slider->maxValue = slider->minValue;  // an empty range never divides by zero
    EXPECT_EQ(slider->normalized_value(), 0.0f);
}

TEST_F(WidgetValueTest, DropdownAndToggleClampAndStaySilentWithoutChange) {
    drop->options = {"Low", "Medium", "High"};
    drop->set_value(2);
    drop->set_value(9);   // clamps to the last entry: already there
    drop->set_value(-4);  // clamps to the first
    drop->set_value(0);
    toggle->set_is_on(false);  // already off
    toggle->set_is_on(true);
    // Six setter calls leave three events: 9 clamps to index 2, which is already selected, and the
    // 0 after -4 finds index 0 already set. Both widgets write to one probe, so the order across
    // them is checked too.
    EXPECT_EQ(take(), (Calls{"Pick(2)", "Pick(0)", "Flag(true)"}));
    drop->clear_options();
    // With no options left there is no last entry to clamp to, and the value must settle at 0
    // rather than -1 or 3.
    drop->set_value(3);
    EXPECT_EQ(drop->value, 0);
}

TEST_F(WidgetValueTest, WidgetValueFillsABindingWithoutArgumentOfAnotherKind) {
    // A slider bound to an int operation gets its value rounded; a toggle bound to a float
    // one gets 0 or 1: what a scene author expects when wiring a settings panel.
    slider->onValueChanged = {binding("Pick")};
    toggle->onValueChanged = {binding("Volume")};
    // Widens the range so that 6.6 reaches the binding unclamped and the 7 comes from rounding.
    slider->maxValue = 10.0f;
    slider->set_value(6.6f);
    toggle->set_is_on(true);
    // std::to_string prints a float with six decimals, hence 1.000000 for a toggle that is on.
    EXPECT_EQ(take(), (Calls{"Pick(7)", "Volume(1.000000)"}));
}

TEST_F(WidgetValueTest, CodeListenersRunAfterBindingsAndStopWithTheirOwner) {
    auto* listener_obj = w.eng.create_object("Saver");
    auto* owner = listener_obj->add_component<ui_test::UiProbe>();
    drop->options = {"a", "b", "c"};
    // The listener writes to the fixture's probe, not its owner's, so its entry lands in the same
    // list as the binding's and their order can be compared.
    drop->add_listener(owner, [this](int v) { probe->calls.push_back("listener " + std::to_string(v)); });
    drop->set_value(1);
    listener_obj->destroy();
    w.frame();  // destroys happen at the end of the frame
    drop->set_value(2);
    EXPECT_EQ(take(), (Calls{"Pick(1)", "listener 1", "Pick(2)"}));
}

// Bindings are checked when the scene loads; a bad one fails the whole load with a reason.
TEST(UiBindingValidation, BadBindingsFailTheLoadAndSayWhy) {
    struct Case {
        const char* binding;
        const char* message;
    };
    const Case cases[] = {
        {R"({"target": "Nobody", "component": "UiProbe", "op": "Hit"})", "binding target 'Nobody' names no object"},
        {R"({"target": "Logic", "component": "Nonsense", "op": "Hit"})", "unknown component type 'Nonsense'"},
        {R"({"target": "Logic", "component": "Button", "op": "click"})", "has no component Button"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Jump"})", "UiProbe has no operation 'Jump'"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": "three"})",
         "no operation 'Pick' taking string (it takes int)"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": 1.5})", "taking float (it takes int)"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Hit", "arg": true})", "taking bool (it takes none)"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Show", "arg": {"object": "Gone"}})",
         "binding arg: reference 'Gone' names no object"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": [1]})", "binding arg must be"},
        {R"({"target": "Logic", "component": "UiProbe", "op": "Pick", "args": 1})", "unknown binding key 'args'"},
        {R"({"component": "UiProbe", "op": "Hit"})", "binding needs a \"target\" string"},
        {R"("Logic.Hit")", "expected a binding"},
    };
    for (const Case& c : cases) {
        UiWorld w;
        engine::log::Capture log;
        log.silence(true);
        // The binding text is spliced in as raw JSON, which lets a row supply something other than
        // an object, as the bare string in the last row does. Logic carries just a UiProbe, so
        // asking it for a Button fails on the missing component.
        const std::string scene = std::string(R"({"objects": [{"name": "Logic", "components": [{"type": "UiProbe"}]},
            {"name": "UI", "components": [{"type": "Canvas"}], "children": [{"name": "B", "components": [
            {"type": "Button", "onClick": [)") +
                                  c.binding + "]}]}]}]}";
        EXPECT_FALSE(w.load(scene)) << c.binding;
        EXPECT_TRUE(log.contains(c.message)) << c.binding << "\n  wanted: " << c.message
                                             << "\n  got: " << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_TRUE(log.contains("/children/0/components/0/onClick")) << "the JSON path is named";
    }
}

}  // namespace
