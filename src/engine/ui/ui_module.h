// The UI module: lays out the canvases, turns the pointer and touches into widget events, and
// draws the widgets and the immediate-mode labels.
//
// Register it after the input module and the renderer:
//   engine.add_module(&input); engine.add_module(&renderer); engine.add_module(&ui);
//
// begin_frame (right after input is polled, before any update): every visible canvas of the
// active and persistent scenes is laid out for the screen, and each pointer (every touch, or
// the mouse's left button when no finger is down) is hit-tested topmost first: later siblings
// over earlier ones, a higher Canvas.sortOrder over a lower one, an open drop-down list over
// everything. A press sends pointer_down to the nearest EventTrigger at or above the widget
// hit and presses the nearest button, toggle, slider or drop-down; the release sends
// pointer_up to that trigger and clicks the pressed widget when it is released over it.
// Hidden or disabled widgets get nothing.
//
// Keys and a game controller reach the same widgets: Tab and Shift+Tab step through the
// controls in reading order, the arrows and the pad's cross move to the nearest control that
// way (Left/Right change a focused slider), Return or A presses, toggles or opens the focused
// control, and Escape or B presses the reachable button marked `cancel` (or closes an open
// list). Only a control a press could reach at its centre takes the focus: never a hidden,
// disabled, off-screen or covered one, nor one under a widget with keyNavigation off. The
// ring shows from the first key until the next press of the pointer.
//
// render: with a GL context (a renderer with a window) the canvases are drawn over the 3D
// picture, then on_gui runs and the labels it queued are drawn. A headless run never draws
// and never runs on_gui.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/ui/gui_label.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Button;
class Toggle;
class Slider;
class Dropdown;
class EventTrigger;
class Input;

namespace ui {
class Painter;
}

class UiModule : public EngineModule {
public:
    UiModule();
    ~UiModule() override;
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    void attach(Services& s) override { s.ui = this; }

    void begin_frame(Engine& engine) override;
    void render(Engine& engine) override;
    void scene_changed(Engine& engine) override;

    // Whether the pointer is over a widget that catches it (cameras ignore such drags).
    // -1 is the mouse; otherwise the finger id of a touch of this frame.
    bool pointer_over_ui(int finger_id = -1) const;

    // The drop-down whose list is open, or nullptr.
    Dropdown* open_dropdown() const;
    void close_dropdown();

    // Labels queued by on_gui() this frame (drawn at the end of render).
    void queue_label(ui::GuiLabel label) { labels_.push_back(std::move(label)); }
    const std::vector<ui::GuiLabel>& queued_labels() const { return labels_; }

    // Multiplier of every label's letters (the player's text size), 1 to 2. [Default: 1]
    void set_text_scale(float s) { text_scale_ = s >= 1.0f && s <= 2.0f ? s : 1.0f; }
    float text_scale() const { return text_scale_; }

    // A line kept at the bottom of the screen over every scene until cleared (the browser's
    // warning that progress cannot be kept); empty: none.
    void set_notice(std::string text) { notice_ = std::move(text); }
    const std::string& notice() const { return notice_; }

    // The layout of the last begin_frame or render.
    const ui::Layout& layout() const { return layout_; }

    // The control the keys act on (a Button, Toggle, Slider or Dropdown), or nullptr; whether
    // its ring is on screen.
    Component* focused() const { return focus_.get(); }
    bool focus_shown() const { return focus_shown_ && focus_.get(); }
    // The controls the keys can reach this frame, in the order Tab steps through them.
    const std::vector<Component*>& focusable() const { return focusable_widgets_; }
    // Escape or B went to a widget this frame (a cancel button, an open list): whoever else
    // listens to Escape (the pause menu, the exit dialog) leaves it alone.
    bool back_taken() const { return back_taken_; }

private:
    struct Pointer {
        int id = 0;  // finger id, or -1 for the mouse
        bool down = false;
        bool seen = false;  // present this frame (stale touches are dropped)
        // A finger that touched an advert covering the screen: until it lifts, it presses
        // nothing of the game (the tap that closed the advert is no tap on what lay under it).
        bool swallowed = false;
        Handle<EventTrigger> trigger;
        Handle<Button> button;
        Handle<Toggle> toggle;
        Handle<Slider> slider;
        Handle<Dropdown> dropdown;
        int list_item = -1;  // entry of the open list it went down on
        // Forgets what the pointer went down on (a new press, a release, a scene change).
        void clear_targets() {
            trigger.reset();
            button.reset();
            toggle.reset();
            slider.reset();
            dropdown.reset();
            list_item = -1;
        }
    };
    struct ListGeometry {
        bool open = false;
        ui::Rect box;
        float row_height = 0.0f;
        int count = 0;
        int node = -1;  // the drop-down's own node
        int item_at(glm::vec2 p) const;
        ui::Rect row(int i) const;
    };

    Pointer& pointer(int id);
    void press(Pointer& p, glm::vec2 pos);
    void drag(Pointer& p, glm::vec2 pos);
    void release(Pointer& p, glm::vec2 pos);
    void drag_slider(Slider& s, glm::vec2 pos);
    bool over_ui(glm::vec2 pos) const;
    void place_open_list();
    void draw(Engine& engine, glm::vec2 screen);
    void collect_focusable();
    void navigate(const Input& in);
    void move_focus(glm::vec2 dir);
    void activate(Component& w);
    int focus_index() const;

    struct Focusable {
        int node = -1;
        Component* widget = nullptr;
    };
    std::vector<int> key_nodes_;
    std::vector<Focusable> focusable_;
    std::vector<Component*> focusable_widgets_;
    Handle<Component> focus_;
    Handle<Button> cancel_;  // the cancel button Escape presses this frame
    bool focus_shown_ = false;
    int list_cursor_ = -1;  // entry of the open list the keys are on
    bool back_taken_ = false;
    float text_scale_ = 1.0f;

    ui::Layout layout_;
    ListGeometry list_;
    Handle<Dropdown> open_list_;
    std::vector<Pointer> pointers_;
    std::vector<std::pair<int, bool>> touch_over_;  // finger id, over the UI
    bool mouse_over_ = false;
    std::vector<ui::GuiLabel> labels_;
    std::unique_ptr<ui::Painter> painter_;
    bool painter_failed_ = false;
    std::string notice_;
};

}  // namespace engine
