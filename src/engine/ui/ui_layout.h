// Screen rectangles of every visible widget, in drawing order, and the pointer hit test.
//
// Built from scratch each time it is needed (before the pointer events, again before drawing)
// from the enabled canvases of the engine: cheap for a game's menus, and it can never go stale
// when the game hides, moves or resizes a widget in between. The buffers are reused, so a
// steady frame allocates nothing.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Engine;
class SceneObject;
class Canvas;
class Text;

namespace ui {

class Font;

// Axis-aligned rectangle in screen pixels, origin bottom-left.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

struct LayoutNode {
    SceneObject* object = nullptr;  // valid for the frame the layout was built in
    Rect rect;
    glm::vec2 unit{1.0f};  // screen pixels per reference pixel (canvas scale times local scales)
    int canvas = 0;        // index into canvases()
    bool hit_target = false;
    bool key_navigation = true;  // its RectTransform and those above it let the keys focus it
    int key_group = 0;           // RectTransform.keyGroup, its own or the nearest above it
};

// The factor a canvas scales its reference pixels by on a screen of `screen` pixels: the
// geometric blend of the width and height ratios, so a widget keeps its proportions while
// the screen's shape changes; an expanding canvas takes the smaller ratio, so its reference
// area fits whole.
float canvas_scale(const Canvas& canvas, glm::vec2 screen);

// Line height in screen pixels of a label authored at `font_size` reference pixels: scaled
// with its canvas and the player's text size, and never below kMinLabelPx, so a label stays
// readable on a small phone screen in portrait.
inline constexpr float kMinLabelPx = 11.0f;
float label_px(int font_size, float unit_y, float text_scale = 1.0f);

// The line height a label is drawn at: label_px, smaller where its words would not fit its
// box otherwise (a word broken between letters, lines spilling out of the box), down to
// kMinFitPx. Only a window far smaller than any phone's screen needs less than kMinLabelPx.
inline constexpr float kMinFitPx = 8.0f;
float fitted_label_px(const Font& font, const Text& label, glm::vec2 box, float unit_y, float text_scale = 1.0f);

class Layout {
public:
    // Room for the widgets of a level's HUD, menus and car controls from the start: a panel
    // shown late (the parking countdown, the finish menu) must not grow the lists mid-level.
    Layout() {
        nodes_.reserve(kReservedNodes);
        canvases_.reserve(kReservedCanvases);
    }
    static constexpr std::size_t kReservedNodes = 1024;
    static constexpr std::size_t kReservedCanvases = 16;

    void build(const Engine& engine, glm::vec2 screen);
    // Forgets every node (their objects may be gone, e.g. after a scene change).
    void clear() {
        nodes_.clear();
        canvases_.clear();
    }

    const std::vector<LayoutNode>& nodes() const { return nodes_; }
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    glm::vec2 screen() const { return screen_; }

    // Index of the topmost node that catches the pointer at p, or -1.
    int hit(glm::vec2 p) const;
    // Index of the node of `object`, or -1.
    int find(const SceneObject* object) const;

    // Whether a press at the middle of `node` reaches it: the nearest button, toggle, slider
    // or drop-down at or above the widget hit there is the node's own object.
    bool reachable(int node) const;
    // The controls the keys can reach, in Tab order: by key group, then in reading order (the
    // higher row first, left to right; middles within half a height share a row): interactable, with their middle on
    // the screen, reachable, under no widget with keyNavigation off. `cancel` is the topmost reachable button marked
    // cancel (keyNavigation or not), or -1. `out` keeps its storage.
    void key_targets(std::vector<int>& out, int& cancel) const;

private:
    void add_tree(SceneObject& obj, const Rect& parent, glm::vec2 unit, int canvas, bool key_navigation, int key_group);

    std::vector<LayoutNode> nodes_;
    std::vector<Canvas*> canvases_;
    glm::vec2 screen_{0.0f};
};

}  // namespace ui
}  // namespace engine
