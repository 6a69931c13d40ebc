/*
 * Drives the UI with scripted mouse and touch input and checks which operations the widgets call.
 * A test loads a JSON scene into a UiWorld, sets the input, runs a frame, and compares the strings
 * recorded by the scene's UiProbe. Input takes effect only when a frame runs, so press and release
 * need a frame each. take() hands over the recorded calls and empties the list, so each comparison
 * covers what happened since the previous one.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/widgets.h"
#include "ui_test_support.h"

namespace {

using ui_test::UiWorld;
using Calls = std::vector<std::string>;

// A 1280 x 720 screen on a 1280 x 720 canvas: reference pixels are screen pixels, and the
// screen centre is (640, 360).
const char* const kMenu = R"({"objects": [
  {"name": "Logic", "components": [{"type": "UiProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 100]},
        {"type": "Image", "color": [0.2, 0.6, 1.0]},
        {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": 3}]}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "sizeDelta": [0, 0]}, {"type": "Text", "text": "Oyna"}]}]},
    {"name": "Tog", "components": [
        {"type": "RectTransform", "anchoredPosition": [-400, 200], "sizeDelta": [60, 60]},
        {"type": "Toggle", "onValueChanged": [{"target": "Logic", "component": "UiProbe", "op": "Flag"}]}]},
    {"name": "Vol", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [400, 40]},
        {"type": "Slider", "onValueChanged": [{"target": "Logic", "component": "UiProbe", "op": "Volume"}]}]},
    {"name": "Drop", "components": [
        {"type": "RectTransform", "anchoredPosition": [400, 200], "sizeDelta": [200, 50]},
        {"type": "Dropdown", "options": ["Low", "Medium", "High"],
         "onValueChanged": [{"target": "Logic", "component": "UiProbe", "op": "Pick"}]}]},
    {"name": "Pedal", "components": [
        {"type": "RectTransform", "anchoredPosition": [-400, -200]},
        {"type": "Image"},
        {"type": "EventTrigger",
         "onPointerDown": [{"target": "Logic", "component": "UiProbe", "op": "Down"}],
         "onPointerUp": [{"target": "Logic", "component": "UiProbe", "op": "Up"}]}]},
    {"name": "Hidden", "active": false, "components": [
        {"type": "RectTransform", "anchoredPosition": [400, -200]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": 99}]}]},
    {"name": "Dim", "components": [
        {"type": "RectTransform", "anchoredPosition": [400, -60]},
        {"type": "Image"},
        {"type": "Button", "interactable": false,
         "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": 7}]}]}
  ]}]})";

// Each point is the screen centre plus the widget's anchoredPosition, with y growing upwards: Tog
// at (-400, 200) gives (640 - 400, 360 + 200) = (240, 560). Moving a widget in kMenu means moving
// its point here. kNothing lies 260 above the centre, clear of the widgets.
constexpr glm::vec2 kPlay{640, 360};
constexpr glm::vec2 kToggle{240, 560};
constexpr glm::vec2 kPedal{240, 160};
constexpr glm::vec2 kDrop{1040, 560};
constexpr glm::vec2 kHidden{1040, 160};
constexpr glm::vec2 kDim{1040, 300};
constexpr glm::vec2 kNothing{640, 620};

struct UiEventsTest : ::testing::Test {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test looks up widgets
    // in a scene that did not load.
    void SetUp() override { ASSERT_TRUE(w.load(kMenu)); }
    UiWorld w;
};

TEST_F(UiEventsTest, ButtonClicksOnlyWhenReleasedOverTheButtonItWentDownOn) {
    struct Case {
        const char* name;
        glm::vec2 down, up;
        Calls expected;
    };
    // Play is 200 x 100 around (640, 360), so it spans x 540..740 and y 310..410, and the release
    // at (730, 400) is still inside. The label stretches over the whole button, yet a press there
    // must reach the button beneath it.
    const Case cases[] = {
        {"press and release on it", kPlay, kPlay + glm::vec2(90, 40), {"Pick(3)"}},
        {"press on it, release outside", kPlay, kNothing, {}},
        {"press outside, release on it", kNothing, kPlay, {}},
        {"press on the label over it", kPlay + glm::vec2(0, 10), kPlay, {"Pick(3)"}},
        {"not interactable", kDim, kDim, {}},
    };
    // The cases share one world, so each must leave nothing held or recorded for the next; the
    // release and take() see to that.
    for (const Case& c : cases) {
        w.input.press(c.down);
        w.frame();
        w.input.release(c.up);
        w.frame();
        EXPECT_EQ(w.take(), c.expected) << c.name;
    }
}

TEST_F(UiEventsTest, ToggleFlipsAndPassesItsNewState) {
    w.click(kToggle);
    EXPECT_TRUE(w.eng.find("UI/Tog")->get_component<engine::Toggle>()->isOn);
    w.click(kToggle);
    // The toggle starts off, so the first click passes true and the second false.
    EXPECT_EQ(w.take(), (Calls{"Flag(true)", "Flag(false)"}));
}

TEST_F(UiEventsTest, SliderFollowsTheDragAndReportsEachChange) {
    // The knob (radius 20) travels from x = 460 to x = 820.
    auto* slider = w.eng.find("UI/Vol")->get_component<engine::Slider>();
    // Vol is 400 wide around x = 640, so it spans 440..840, and the knob's centre stays one radius
    // inside each end. x = 460 is therefore value 0.
    w.input.press({460, 160});  // the value is already 0: no event
    w.frame();
    // (640 - 460) / 360 = 0.5. The pointer also drifts 15 px upwards, which must not change the
    // value.
    w.input.move({640, 175});
    w.frame();
    w.input.move({2000, 160});  // past the end clamps to the maximum
    w.frame();
    // Releasing at the clamped position changes nothing, so no third event is expected.
    w.input.release({2000, 160});
    w.frame();
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    EXPECT_EQ(w.take(), (Calls{"Volume(0.500000)", "Volume(1.000000)"}));
}

TEST_F(UiEventsTest, DropdownOpensOnClickAndChoosesTheEntryClickedInItsList) {
    auto* drop = w.eng.find("UI/Drop")->get_component<engine::Dropdown>();
    w.click(kDrop);
    ASSERT_EQ(w.ui.open_dropdown(), drop);
    EXPECT_TRUE(w.ui.pointer_over_ui(-1));  // an open list takes the whole screen
    // The box is 50 high around y = 560, so its lower edge is at 535. Row 0 is centred at 510 and
    // row 1 another 50 lower, at 460.
    w.click({1040, 460});                   // second row: 25 px below the box is the middle of row 0
    EXPECT_EQ(drop->value, 1);
    EXPECT_EQ(w.ui.open_dropdown(), nullptr);
    // The options are counted from 0, so the second row, "Medium", passes 1.
    EXPECT_EQ(w.take(), Calls{"Pick(1)"});
}

TEST_F(UiEventsTest, PressBesideAnOpenListClosesItAndClicksNothingElse) {
    w.click(kDrop);
    ASSERT_NE(w.ui.open_dropdown(), nullptr);
    // This click lands on a working button, but the open list takes the press and only closes. The
    // same click is repeated below to show that the button answers again once the list is gone.
    w.click(kPlay);
    EXPECT_EQ(w.ui.open_dropdown(), nullptr);
    EXPECT_EQ(w.take(), Calls{});
    w.click(kPlay);
    EXPECT_EQ(w.take(), Calls{"Pick(3)"});
}

TEST_F(UiEventsTest, PointerUpGoesToTheTriggerItWentDownOnWhereverItIsReleased) {
    w.input.press(kPedal);
    w.frame();
    EXPECT_EQ(w.take(), Calls{"Down()"});
    // Leaving the trigger while held must not count as a release; Up comes only with the real
    // release, even though the pointer is then over empty screen.
    w.input.move(kNothing);
    w.frame();
    w.input.release(kNothing);
    w.frame();
    EXPECT_EQ(w.take(), Calls{"Up()"});
}

TEST_F(UiEventsTest, PointerOverUiIsTrueOverCatchingWidgetsOnly) {
    struct Case {
        const char* name;
        glm::vec2 at;
        bool over;
    };
    // The pedal sets no sizeDelta and gets the default 100 x 100, so its corner lies 50 from the
    // centre. The upper and right edges are outside: an offset of 50 misses and 49.5 hits. The
    // toggle has no Image of its own and still catches the pointer.
    const Case cases[] = {
        {"image", kPedal, true},
        {"button without image", kToggle, true},
        {"empty screen", kNothing, false},
        {"hidden image", kHidden, false},
        {"just outside the pedal's corner", kPedal + glm::vec2(50, 50), false},
        {"just inside it", kPedal + glm::vec2(49.5f, 49.5f), true},
    };
    for (const Case& c : cases) {
        w.input.move(c.at);
        // Finger 7 rests at the mouse position, so one frame answers for both; the id -1 asks
        // about the mouse. Stationary starts no press, so the widgets stay untouched.
        w.input.touches = {engine::Touch{7, c.at, {}, engine::TouchPhase::Stationary}};
        w.frame();
        EXPECT_EQ(w.ui.pointer_over_ui(-1), c.over) << c.name;
        EXPECT_EQ(w.ui.pointer_over_ui(7), c.over) << c.name << " (touch)";
        EXPECT_FALSE(w.ui.pointer_over_ui(3)) << "no such finger";
        w.input.touches.clear();
    }
}

TEST_F(UiEventsTest, HiddenObjectsAndDisabledCanvasesGetNoEvents) {
    w.click(kHidden);
    EXPECT_EQ(w.take(), Calls{});

    engine::SceneObject* play = w.eng.find("UI/Play");
    engine::SceneObject* ui = w.eng.find("UI");
    auto* canvas = ui->get_component<engine::Canvas>();
    // Hides the button alone first, then the canvas above it, so hiding is checked on the widget
    // itself and through its parent.
    play->set_active(false);
    w.click(kPlay);
    EXPECT_EQ(w.take(), Calls{});
    play->set_active(true);

    // Switching the canvas off, either way, takes every widget with it.
    canvas->set_enabled(false);
    // Two kinds of widget are tried, a button and a trigger, since either could keep receiving
    // events on its own.
    w.click(kPlay);
    w.click(kPedal);
    EXPECT_EQ(w.take(), Calls{});
    canvas->set_enabled(true);
    ui->set_active(false);
    w.click(kPlay);
    EXPECT_EQ(w.take(), Calls{});
    ui->set_active(true);
    // The click that works at the end shows that the silence before came from the switches and
    // that nothing stayed stuck after switching back.
    w.click(kPlay);
    EXPECT_EQ(w.take(), Calls{"Pick(3)"});
}

TEST_F(UiEventsTest, WidgetHiddenWhileHeldGetsNoRelease) {
    engine::SceneObject* pedal = w.eng.find("UI/Pedal");
    w.input.press(kPedal);
    w.frame();
    // Hidden between press and release. The release comes at the very spot of the press, so only
    // the hiding can explain the missing Up().
    pedal->set_active(false);
    w.input.release(kPedal);
    w.frame();
    EXPECT_EQ(w.take(), Calls{"Down()"});
}

TEST_F(UiEventsTest, TouchesDriveWidgetsAndTheMouseStandInIsNotCountedTwice) {
    using engine::TouchPhase;
    // On desktop the held left button is also reported as finger 0 at the same spot.
    w.input.press(kPlay);
    // The mouse press and finger 0 describe one physical press. If both were handled, the button
    // would report Pick(3) twice.
    w.input.touches = {engine::Touch{0, kPlay, {}, TouchPhase::Began}};
    w.frame();
    w.input.release(kPlay);
    w.input.touches = {engine::Touch{0, kPlay, {}, TouchPhase::Ended}};
    w.frame();
    // An ended touch stays in the scripted list until it is removed, so it is cleared and a frame
    // run before new fingers appear.
    w.input.touches.clear();
    w.frame();
    EXPECT_EQ(w.take(), Calls{"Pick(3)"});

    // Two fingers at once: one on the pedal, one tapping the button.
    w.input.touches = {engine::Touch{1, kPedal, {}, TouchPhase::Began}, engine::Touch{2, kPlay, {}, TouchPhase::Began}};
    w.frame();
    // Finger 1 stays down while finger 2 lifts, so the button must click without releasing the
    // pedal: each finger keeps its own pressed widget.
    w.input.touches = {engine::Touch{1, kPedal, {}, TouchPhase::Stationary},
                       engine::Touch{2, kPlay, {}, TouchPhase::Ended}};
    w.frame();
    // A cancelled touch (the system took it) lifts the pedal but clicks nothing.
    w.input.touches = {engine::Touch{1, kPedal, {}, TouchPhase::Canceled}};
    w.frame();
    w.input.touches.clear();
    w.frame();
    // The order shows the fingers apart: Pick(3) comes while the pedal is still held, and Up()
    // only with the cancelled touch.
    EXPECT_EQ(w.take(), (Calls{"Down()", "Pick(3)", "Up()"}));
}

TEST(UiHitOrder, LaterSiblingsAndHigherSortOrderAreOnTop) {
    UiWorld w;
    ASSERT_TRUE(w.load(R"({"objects": [
      {"name": "Logic", "components": [{"type": "UiProbe"}]},
      {"name": "Top", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
        {"name": "Cover", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Say", "arg": "top canvas"}]}]}]},
      {"name": "Low", "components": [{"type": "Canvas"}], "children": [
        {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Say", "arg": "first"}]}]},
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Say", "arg": "second"}]}]},
        {"name": "C", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Say", "arg": "under"}]}]}]}]})"));
    // A and B lie exactly on each other at the centre, and B, the later sibling, takes the click.
    // At x = 940 Cover lies over C; its canvas comes first in the file, so only sortOrder 5
    // against the default puts it on top. The widget underneath must get nothing.
    w.click({640, 360});
    w.click({940, 360});
    EXPECT_EQ(w.take(), (Calls{"Say(second)", "Say(top canvas)"}));
}

TEST(UiBindingArgs, EveryArgumentKindReachesItsOperation) {
    UiWorld w;
    ASSERT_TRUE(w.load(R"({"objects": [
      {"name": "Logic", "components": [{"type": "UiProbe"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
          {"target": "Logic", "component": "UiProbe", "op": "Hit"},
          {"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": -2},
          {"target": "Logic", "component": "UiProbe", "op": "Volume", "arg": 0.25},
          {"target": "Logic", "component": "UiProbe", "op": "Volume", "arg": 2},
          {"target": "Logic", "component": "UiProbe", "op": "Flag", "arg": true},
          {"target": "Logic", "component": "UiProbe", "op": "Say", "arg": "Güneş İşık"},
          {"target": "Logic", "component": "UiProbe", "op": "Show", "arg": {"object": "UI/Go"}}]}]}]}]})"));
    w.click({640, 360});
    // One click runs the bindings in the order they are listed. The whole number 2 reaches Volume
    // as 2.000000, and the object argument arrives as the object itself, which the probe prints by
    // its name, Go.
    EXPECT_EQ(w.take(), (Calls{"Hit()", "Pick(-2)", "Volume(0.250000)", "Volume(2.000000)", "Flag(true)",
                               "Say(Güneş İşık)", "Show(Go)"}));
}

TEST(UiBindingArgs, TargetDestroyedAfterLoadIsSkippedQuietly) {
    UiWorld w;
    ASSERT_TRUE(w.load(R"({"objects": [
      {"name": "Logic", "components": [{"type": "UiProbe"}]},
      {"name": "Other", "components": [{"type": "UiProbe"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
          {"target": "Other", "component": "UiProbe", "op": "Hit"},
          {"target": "Logic", "component": "UiProbe", "op": "Hit"}]}]}]}]})"));
    // Destroyed after loading, when the binding has already been read from the scene, and a frame
    // passes before the click.
    w.eng.find("Other")->destroy();
    w.frame();
    w.click({640, 360});
    // The dead target comes first in the list, so this also shows that skipping it does not stop
    // the bindings after it. The calls are read from the surviving probe by name.
    EXPECT_EQ(w.eng.find("Logic")->get_component<ui_test::UiProbe>()->calls, Calls{"Hit()"});
}

}  // namespace
