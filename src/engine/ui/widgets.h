// UI widgets: scene-object components laid out on a canvas from a reference resolution.
//
// These hold the state the game reads and writes (text, colour, value, interactable ...);
// the UI module draws them and feeds pointer and touch events to them.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {

class SceneObject;

// A call of a bound operation: target object, component type, operation, optional argument.
struct Binding {
    ObjectRef target;
    std::string component;  // registered type name
    std::string op;
    int arg_kind = 0;  // engine::ArgKind as int
    int int_arg = 0;
    float float_arg = 0.0f;
    bool bool_arg = false;
    std::string string_arg;
    ObjectRef object_arg;
    // Calls the operation; a widget's own value is passed when the operation takes one and
    // the binding gives none (slider float, toggle bool, drop-down int).
    void invoke() const;
    void invoke_with(float v) const;
    void invoke_with(bool v) const;
    void invoke_with(int v) const;
};

// A reaction added from code (a component that finds a widget at creation and listens to it,
// rather than a binding written in the scene). Called after the widget's bindings; it falls
// silent once its owner component is destroyed, so nobody has to remember to remove it.
template <class... Args>
struct WidgetListener {
    Handle<Component> owner;
    std::function<void(Args...)> fn;
};

template <class... Args>
void call_listeners(const std::vector<WidgetListener<Args...>>& listeners, Args... args) {
    // By index and by copy: a listener may add listeners or destroy things while it runs.
    for (size_t i = 0; i < listeners.size(); ++i) {
        const WidgetListener<Args...> l = listeners[i];  // NOLINT(performance-unnecessary-copy-initialization)
        if (l.owner && l.fn) l.fn(args...);
    }
}

// Root of a tree of widgets. Scales its children from the reference resolution. Disabling
// the component (or hiding its object) takes the whole tree off the screen and out of reach.
class Canvas : public Component {
public:
    /// Layout size the widgets are authored for. [Units: px] [Limit: > 0] [Default: 1280x720]
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    /// 0 matches width, 1 matches height, between blends. [Limit: 0..1] [Default: 0.5]
    float matchWidthOrHeight = 0.5f;
    /// Fit the whole reference area on any screen shape instead: the canvas grows in the
    /// direction the screen is longer, so a layout made for the reference never clips or
    /// overlaps at 4:3, 21:9 or in portrait; matchWidthOrHeight is then unused. [Default: false]
    bool expand = false;
    /// Higher draws on top and is hit first. [Default: 0]
    int sortOrder = 0;
    /// Lay out between the banner strips at the top and bottom of the screen instead of over
    /// the whole screen, so an advert never covers these widgets (driving controls, a HUD).
    /// [Default: false]
    bool avoidBanners = false;

    ~Canvas() override;
    void on_enable() override;
    void on_disable() override;
    // Every enabled canvas on a shown object, of every engine, in the order they were enabled:
    // the UI lays out these instead of searching the scene tree each frame.
    static const std::vector<Canvas*>& all_enabled();
};

// Placement of a widget inside its parent widget (or the canvas). The object's local scale
// (x, y) scales the rectangle about its pivot, children included.
class RectTransform : public Component {
public:
    /// Lower-left corner of the anchor box in the parent, 0..1 each. [Default: 0.5, 0.5]
    glm::vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right corner of the anchor box in the parent, 0..1 each. [Default: 0.5, 0.5]
    glm::vec2 anchorMax{0.5f, 0.5f};
    /// Offset of the pivot from the anchors, +y up. [Units: reference px] [Default: 0, 0]
    glm::vec2 anchoredPosition{0.0f};
    /// Size added to the anchor box. [Units: reference px] [Default: 100x100]
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Pivot inside the rectangle, 0..1. [Default: 0.5, 0.5]
    glm::vec2 pivot{0.5f, 0.5f};
    /// The arrows, Tab and a controller's pad move the focus onto the controls of this widget
    /// and its children; false leaves them to the pointer (driving controls, which the same
    /// keys already work). [Default: true]
    bool keyNavigation = true;
    /// Tab order: Tab goes through the controls of group 1, then group 2 and so on, each in
    /// reading order, after the controls of no group (0); a widget's children share its group
    /// unless they name their own. A screen laid out in columns numbers its columns, so Tab
    /// goes down one before the next. [Limit: >= 0] [Default: 0]
    int keyGroup = 0;
};

// A text label, centred vertically in its rectangle; long lines wrap at the rectangle's width
// and explicit "\n" breaks a line.
class Text : public Component {
public:
    /// UTF-8 text. [Default: ""]
    std::string text;
    /// Colour with alpha. [Default: white]
    Color color = Color::white();
    /// Line height. [Units: reference px] [Limit: 1..500] [Default: 32]
    int fontSize = 32;
    /// 0 left, 1 centre, 2 right. [Default: 1]
    int alignment = 1;
    /// Bold face. [Default: false]
    bool bold = false;

    // The size the label was last fitted to its box at, so a label that does not change is
    // not laid out again every frame (see ui::fitted_label_px).
    struct Fit {
        std::string text;
        glm::vec2 box{0.0f};
        float px = 0.0f;
        bool bold = false;
        float fitted = 0.0f;
    };
    mutable Fit fit;
};

class Image : public Component {
public:
    /// Tint with alpha; a plain image is this colour. [Default: white]
    Color color = Color::white();
    /// "" plain rectangle; built-in: "star", "lock", "arrow_left", "arrow_right", "arrow_up",
    /// "arrow_down", "coin", "gear", "pause", "circle", "rounded", "wheel", "check",
    /// "caret_down", "cross". An unknown name
    /// draws as a plain rectangle. [Default: ""]
    std::string sprite;
    /// Corner radius for plain rectangles. [Units: reference px] [Limit: >= 0] [Default: 0]
    float cornerRadius = 0.0f;
    /// 0..1 of the image drawn from the left (horizontal fill, for bars). [Default: 1]
    float fillAmount = 1.0f;
    /// Turn of the picture about the middle of its rectangle, clockwise on screen; it is drawn
    /// inside its own rectangle, so a round picture (the steering wheel) turns whole while a
    /// long one loses what turns out of it. [Units: degrees] [Default: 0]
    float rotation = 0.0f;
    /// Catches the pointer (and so hides it from the 3D view). [Default: true]
    bool raycastTarget = true;
};

class Button : public Component {
public:
    /// Reacts to the pointer; a non-interactable button is drawn dimmed. [Default: true]
    bool interactable = true;
    /// Called when the pointer is released over the button it went down on. [Default: none]
    std::vector<Binding> onClick;
    /// Escape or a controller's B presses it while it can be pressed (a panel's BACK or
    /// CLOSE, a dialog's NO). [Default: false]
    bool cancel = false;
    void click();  // runs onClick when interactable
    void add_listener(Component* owner, std::function<void()> fn) {
        listeners_.push_back({Handle<Component>(owner), std::move(fn)});
    }

private:
    std::vector<WidgetListener<>> listeners_;
};

// Pointer-down / pointer-up bindings on any widget (touch pedals, steering buttons). The up
// goes to the widget the pointer went down on, wherever the pointer is released.
class EventTrigger : public Component {
public:
    /// Called when a pointer goes down on the widget. [Default: none]
    std::vector<Binding> onPointerDown;
    /// Called when that pointer comes up again. [Default: none]
    std::vector<Binding> onPointerUp;
    void pointer_down();
    void pointer_up();
};

// A check box at the left of its rectangle; a Text child makes its caption.
class Toggle : public Component {
public:
    /// Checked. [Default: false]
    bool isOn = false;
    /// Reacts to the pointer. [Default: true]
    bool interactable = true;
    /// Called with the new state when it changes. [Default: none]
    std::vector<Binding> onValueChanged;
    void set_is_on(bool on);  // raises onValueChanged when it changes
    void add_listener(Component* owner, std::function<void(bool)> fn) {
        listeners_.push_back({Handle<Component>(owner), std::move(fn)});
    }

private:
    std::vector<WidgetListener<bool>> listeners_;
};

// A horizontal bar with a knob, minimum at the left; dragging anywhere on it sets the value.
class Slider : public Component {
public:
    /// Value at the left end. [Default: 0]
    float minValue = 0.0f;
    /// Value at the right end. [Limit: >= minValue] [Default: 1]
    float maxValue = 1.0f;
    /// Current value. [Limit: minValue..maxValue] [Default: 0]
    float value = 0.0f;
    /// Rounds every value to an integer. [Default: false]
    bool wholeNumbers = false;
    /// Reacts to the pointer (a progress bar is not). [Default: true]
    bool interactable = true;
    /// Called with the new value when it changes. [Default: none]
    std::vector<Binding> onValueChanged;
    void set_value(float v);  // clamps, raises onValueChanged when it changes
    // The value as a fraction of the range, 0..1 (0 for an empty range).
    float normalized_value() const;
    void set_normalized_value(float t) { set_value(minValue + (maxValue - minValue) * t); }
    void add_listener(Component* owner, std::function<void(float)> fn) {
        listeners_.push_back({Handle<Component>(owner), std::move(fn)});
    }

private:
    std::vector<WidgetListener<float>> listeners_;
};

// A box showing the chosen entry; a click opens the list of entries below it (above it near
// the bottom of the screen), a click on an entry chooses it, a click elsewhere closes it.
class Dropdown : public Component {
public:
    /// Entry labels, UTF-8. [Default: none]
    std::vector<std::string> options;
    /// Index of the chosen entry. [Limit: 0..options-1] [Default: 0]
    int value = 0;
    /// Reacts to the pointer. [Default: true]
    bool interactable = true;
    /// Called with the new index when it changes. [Default: none]
    std::vector<Binding> onValueChanged;
    void set_value(int v);  // clamps, raises onValueChanged when it changes
    void clear_options() { options.clear(); }
    void add_options(const std::vector<std::string>& o) { options.insert(options.end(), o.begin(), o.end()); }
    void add_listener(Component* owner, std::function<void(int)> fn) {
        listeners_.push_back({Handle<Component>(owner), std::move(fn)});
    }

private:
    std::vector<WidgetListener<int>> listeners_;
};

}  // namespace engine
