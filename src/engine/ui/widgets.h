// UI widgets: scene-object components laid out on a canvas from a reference resolution.
//
// These hold the state the game reads and writes (text, colour, value, interactable ...);
// the UI module draws them and feeds pointer and touch events to them.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class SceneObject;

// A call of a bound operation: target object, component type, operation, optional argument.
struct Binding {
    ObjectRef target;
    std::string component;  // registered type name
    std::string op;
    int arg_kind = 0;       // engine::ArgKind as int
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

// Root of a tree of widgets. Scales its children from the reference resolution.
class Canvas : public Component {
public:
    /// Layout size the widgets are authored for. [Units: px] [Default: 1280x720]
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    /// 0 matches width, 1 matches height, between blends. [Limit: 0..1] [Default: 0.5]
    float matchWidthOrHeight = 0.5f;
    /// Higher draws on top. [Default: 0]
    int sortOrder = 0;
};

// Placement of a widget inside its parent widget (or the canvas).
class RectTransform : public Component {
public:
    /// Anchor box in the parent, 0..1 each. [Default: centre]
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    /// Offset of the pivot from the anchors. [Units: reference px]
    glm::vec2 anchoredPosition{0.0f};
    /// Size added to the anchor box. [Units: reference px] [Default: 100x100]
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Pivot inside the rectangle, 0..1. [Default: centre]
    glm::vec2 pivot{0.5f, 0.5f};
};

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    /// [Units: reference px] [Default: 32]
    int fontSize = 32;
    /// 0 left, 1 centre, 2 right. [Default: 1]
    int alignment = 1;
    bool bold = false;
};

class Image : public Component {
public:
    Color color = Color::white();
    /// "" plain rectangle; built-in: "star", "lock", "arrow_left", "arrow_right", "arrow_up",
    /// "arrow_down", "coin", "gear", "pause", "circle", "rounded", "wheel".
    std::string sprite;
    /// Corner radius for plain rectangles. [Units: reference px] [Default: 0]
    float cornerRadius = 0.0f;
    /// 0..1 of the image drawn (horizontal fill, for bars). [Default: 1]
    float fillAmount = 1.0f;
    bool raycastTarget = true;
};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    void click();  // runs onClick when interactable
};

// Pointer-down / pointer-up bindings on any widget (touch pedals, steering buttons).
class EventTrigger : public Component {
public:
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;
    void pointer_down();
    void pointer_up();
};

class Toggle : public Component {
public:
    bool isOn = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;  // gets the new bool
    void set_is_on(bool on);              // raises onValueChanged when it changes
};

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;  // gets the new float
    void set_value(float v);              // clamps, raises onValueChanged when it changes
};

class Dropdown : public Component {
public:
    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    std::vector<Binding> onValueChanged;  // gets the new index
    void set_value(int v);                // clamps, raises onValueChanged when it changes
    void clear_options() { options.clear(); }
    void add_options(const std::vector<std::string>& o) { options.insert(options.end(), o.begin(), o.end()); }
};

}  // namespace engine
