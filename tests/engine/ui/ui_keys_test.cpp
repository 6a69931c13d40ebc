// Menus by keyboard and game controller: which controls the keys reach, in which order, and
// what Return and Escape do to them.
#include <gtest/gtest.h>

#include "engine/input/keys.h"
#include "engine/ui/widgets.h"
#include "ui_test_support.h"

namespace {

using Calls = std::vector<std::string>;
using engine::Key;

struct KeyWorld : ui_test::UiWorld {
    void press(Key k, bool shift = false) {
        input.keys_down = {k};
        if (shift) input.keys_held = {Key::LeftShift};
        eng.run_frame();
        input.keys_down.clear();
        input.keys_held.clear();
    }
    void pad(engine::PadButton b) {
        input.pad_down = engine::pad_bit(b);
        eng.run_frame();
        input.pad_down = 0;
    }
    std::string focused() {
        engine::Component* c = ui.focused();
        return c && ui.focus_shown() ? c->object().name() : "";
    }
    std::vector<std::string> reachable() {
        std::vector<std::string> out;
        for (engine::Component* c : ui.focusable()) out.push_back(c->object().name());
        return out;
    }
};

std::string button(const char* name, int x, int y, int pick, const char* extra = "", const char* rect = "") {
    return std::string(R"({"name": ")") + name +
           R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(], "sizeDelta": [160, 60])" + rect + R"(}, {"type": "Image"}, {"type": "Button")" +
           extra + R"(, "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": )" +
           std::to_string(pick) + "}]}]}";
}

// Three buttons in a row, a slider and a list under them, BACK at the bottom left; around
// them the controls no key may reach: a hidden one, a dimmed one, one under a panel drawn
// over it, one in a strip with key navigation off. A dialog with its own NO dims the screen.
std::string menu() {
    return std::string(R"({"objects": [
  {"name": "Logic", "components": [{"type": "UiProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [)") +
           button("A", -300, 200, 1) + "," + button("B", 0, 210, 2) + "," + button("C", 300, 195, 3) + "," +
           R"({"name": "Vol", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]},
        {"type": "Slider", "maxValue": 10, "wholeNumbers": true, "value": 5,
         "onValueChanged": [{"target": "Logic", "component": "UiProbe", "op": "Volume"}]}]},
    {"name": "Drop", "components": [{"type": "RectTransform", "anchoredPosition": [0, -120], "sizeDelta": [200, 50]},
        {"type": "Dropdown", "options": ["Low", "Medium", "High"],
         "onValueChanged": [{"target": "Logic", "component": "UiProbe", "op": "Pick"}]}]},)" +
           button("Back", -450, -280, 9, R"(, "cancel": true)") + "," +
           R"({"name": "Hidden", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [450, 0]},
        {"type": "Button"}]},)" +
           button("Dim", 450, -120, 7, R"(, "interactable": false)") + "," + button("Under", 300, -280, 5) + "," +
           R"({"name": "Cover", "components": [{"type": "RectTransform", "anchoredPosition": [300, -280],
        "sizeDelta": [200, 100]}, {"type": "Image"}]},)" +
           R"({"name": "Strip", "components": [{"type": "RectTransform", "keyNavigation": false, "anchoredPosition": [-450, 0]}],
     "children": [)" +
           button("Pedal", 0, 0, 6) + R"(]},
    {"name": "Dialog", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0.5]}],
     "children": [)" +
           button("Yes", -100, 0, 10) + "," + button("No", 100, 0, 8, R"(, "cancel": true)") + R"(]}
  ]}]})";
}

struct UiKeysTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.load(menu()));
        w.eng.run_frame();
    }
    KeyWorld w;
};

TEST_F(UiKeysTest, TabStepsThroughEveryReachableControlInReadingOrderAndNoOther) {
    // A row whose middles differ by a few pixels is still one row, read left to right.
    EXPECT_EQ(w.reachable(), (Calls{"A", "B", "C", "Vol", "Drop", "Back"}));
    EXPECT_EQ(w.focused(), "");
    w.press(Key::Tab);  // the first key only shows the ring
    EXPECT_EQ(w.focused(), "A");
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        w.press(Key::Tab);
        visited.push_back(w.focused());
    }
    EXPECT_EQ(visited, (Calls{"B", "C", "Vol", "Drop", "Back", "A"}));
    w.press(Key::Tab, true);
    EXPECT_EQ(w.focused(), "Back");
    EXPECT_TRUE(w.take().empty()) << "moving the focus presses nothing";
}

TEST_F(UiKeysTest, ArrowsAndThePadCrossMoveToTheNearestControlThatWay) {
    struct Case {
        const char* from;
        Key key;
        const char* to;
    };
    const Case cases[] = {
        {"B", Key::Left, "A"},    {"B", Key::Right, "C"},     {"B", Key::Down, "Vol"},      {"A", Key::Left, "A"},
        {"Drop", Key::Up, "Vol"}, {"Vol", Key::Down, "Drop"}, {"Back", Key::Right, "Drop"}, {"C", Key::Up, "C"},
    };
    for (const Case& c : cases) {
        w.press(Key::Tab);
        while (w.focused() != c.from) w.press(Key::Tab);
        w.press(c.key);
        EXPECT_EQ(w.focused(), c.to) << c.from << " " << engine::key_name(c.key);
    }
    w.pad(engine::PadButton::DpadLeft);  // from C, which stayed: the cross is the arrows
    EXPECT_EQ(w.focused(), "B");
}

TEST_F(UiKeysTest, ReturnPressesTogglesOrOpensAndASliderTakesLeftAndRight) {
    w.press(Key::Tab);
    w.press(Key::Right);  // B
    w.press(Key::Return);
    w.pad(engine::PadButton::A);
    EXPECT_EQ(w.take(), (Calls{"Pick(2)", "Pick(2)"}));

    w.press(Key::Down);  // the slider: left and right change it, the focus stays
    w.press(Key::Right);
    w.press(Key::Right);
    w.press(Key::Left);
    EXPECT_EQ(w.focused(), "Vol");
    EXPECT_EQ(w.take(), (Calls{"Volume(6.000000)", "Volume(7.000000)", "Volume(6.000000)"}));

    w.press(Key::Down);  // the list: Return opens it, the arrows walk it, Return chooses
    w.press(Key::Return);
    ASSERT_NE(w.ui.open_dropdown(), nullptr);
    w.press(Key::Down);
    w.press(Key::Down);
    w.press(Key::Down);  // stops at the last entry
    w.press(Key::Return);
    EXPECT_EQ(w.ui.open_dropdown(), nullptr);
    EXPECT_EQ(w.take(), (Calls{"Pick(2)"}));
    w.press(Key::Return);  // Escape closes it choosing nothing, and is taken
    w.press(Key::Up);
    w.press(Key::Escape);
    EXPECT_EQ(w.ui.open_dropdown(), nullptr);
    EXPECT_TRUE(w.ui.back_taken());
    EXPECT_TRUE(w.take().empty());
}

TEST_F(UiKeysTest, EscapePressesTheTopmostCancelAndADialogTakesTheFocusWhole) {
    w.press(Key::Escape);
    EXPECT_EQ(w.take(), (Calls{"Pick(9)"}));
    EXPECT_TRUE(w.ui.back_taken());
    w.press(Key::Tab);
    w.press(Key::Tab);
    EXPECT_EQ(w.focused(), "B");

    w.eng.find("UI/Dialog")->set_active(true);
    w.eng.run_frame();
    EXPECT_EQ(w.reachable(), (Calls{"Yes", "No"})) << "the dialog covers the screen under it";
    w.press(Key::Down);  // B is covered now: the ring moves to the dialog, pressing nothing
    EXPECT_EQ(w.focused(), "Yes");
    w.pad(engine::PadButton::B);
    EXPECT_EQ(w.take(), (Calls{"Pick(8)"})) << "the dialog's NO, not the BACK under it";
    w.eng.run_frame();
    EXPECT_FALSE(w.ui.back_taken()) << "taken for that frame only";
}

TEST_F(UiKeysTest, APressOfThePointerHidesTheRingUntilTheNextKey) {
    w.press(Key::Tab);
    EXPECT_EQ(w.focused(), "A");
    w.click({640 + 300, 360 + 195});  // C, by the mouse
    EXPECT_EQ(w.take(), (Calls{"Pick(3)"}));
    EXPECT_EQ(w.focused(), "");
    w.press(Key::Right);  // the ring comes back where it was, without moving
    EXPECT_EQ(w.focused(), "A");
}

}  // namespace
