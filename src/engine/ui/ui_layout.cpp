#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/ui/font.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

template <class T>
bool has_live(const SceneObject& o) {
    const T* c = o.get_component<T>();
    return c && c->enabled();
}

// Widgets that take the pointer: a raycast image, or anything that reacts to it. Text does
// not, so a label on a button never steals its press.
bool catches_pointer(const SceneObject& o) {
    if (const Image* img = o.get_component<Image>(); img && img->enabled() && img->raycastTarget) return true;
    return has_live<Button>(o) || has_live<Toggle>(o) || has_live<Slider>(o) || has_live<Dropdown>(o) ||
           has_live<EventTrigger>(o);
}

// A button, toggle, slider or drop-down, interactable or not: the nearest one takes a press.
bool selectable(const SceneObject& o) {
    return has_live<Button>(o) || has_live<Toggle>(o) || has_live<Slider>(o) || has_live<Dropdown>(o);
}

bool interactable_control(const SceneObject& o) {
    if (const Button* b = o.get_component<Button>(); b && b->enabled() && b->interactable) return true;
    if (const Toggle* t = o.get_component<Toggle>(); t && t->enabled() && t->interactable) return true;
    if (const Slider* s = o.get_component<Slider>(); s && s->enabled() && s->interactable) return true;
    if (const Dropdown* d = o.get_component<Dropdown>(); d && d->enabled() && d->interactable) return true;
    return false;
}

bool reads_before(const Rect& a, const Rect& b) {
    const float tolerance = std::min(a.size().y, b.size().y) * 0.5f;
    const float dy = a.centre().y - b.centre().y;
    if (std::abs(dy) > tolerance) return dy > 0.0f;
    return a.centre().x < b.centre().x;
}

// Tab order: the lower key group first, then reading order.
bool tabs_before(const LayoutNode& a, const LayoutNode& b) {
    if (a.key_group != b.key_group) return a.key_group < b.key_group;
    return reads_before(a.rect, b.rect);
}

}  // namespace

float label_px(int font_size, float unit_y, float text_scale) {
    return std::max(kMinLabelPx, static_cast<float>(std::clamp(font_size, 1, 500)) * unit_y * text_scale);
}

float fitted_label_px(const Font& font, const Text& label, glm::vec2 box, float unit_y, float text_scale) {
    const float px = label_px(label.fontSize, unit_y, text_scale);
    Text::Fit& memo = label.fit;
    if (memo.fitted > 0.0f && memo.px == px && memo.box == box && memo.bold == label.bold && memo.text == label.text)
        return memo.fitted;
    static thread_local TextLayout scratch;  // reused: fitting allocates nothing once grown
    memo.text = label.text;
    memo.box = box;
    memo.px = px;
    memo.bold = label.bold;
    // Where the readability floor makes a label larger than its canvas would, it may not take
    // more lines than at that size: "LEVEL 1" stays on one line in a small window.
    const float natural = static_cast<float>(std::clamp(label.fontSize, 1, 500)) * unit_y * text_scale;
    int max_lines = 0;
    if (px > natural && natural >= 1.0f) {
        layout_text(font, label.text, std::round(natural), box.x, scratch);
        max_lines = static_cast<int>(scratch.line_widths.size());
    }
    memo.fitted = fit_text_px(font, label.text, px, box.x, box.y, std::min(px, kMinFitPx), max_lines, scratch);
    return memo.fitted;
}

float canvas_scale(const Canvas& canvas, glm::vec2 screen) {
    const glm::vec2 ref = canvas.referenceResolution;
    if (!(ref.x > 0.0f) || !(ref.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
    if (canvas.expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    const float match =
        std::clamp(std::isfinite(canvas.matchWidthOrHeight) ? canvas.matchWidthOrHeight : 0.5f, 0.0f, 1.0f);
    const float lw = std::log2(screen.x / ref.x);
    const float lh = std::log2(screen.y / ref.y);
    return std::pow(2.0f, lw + (lh - lw) * match);
}

void Layout::build(const Engine& engine, glm::vec2 screen) {
    screen_ = screen;
    nodes_.clear();
    canvases_.clear();
    for (Canvas* c : Canvas::all_enabled()) {
        if (&c->engine() != &engine || !c->is_active_and_enabled() || c->object().pending_destroy()) continue;
        // A canvas inside another one is part of the outer tree, laid out there.
        SceneObject* up = c->object().parent();
        if (up && up->get_component_in_parent<Canvas>()) continue;
        canvases_.push_back(c);
    }
    // Stable (canvases of equal order keep the order they were enabled in) and, unlike
    // std::stable_sort, without a heap buffer: a handful of canvases, sorted every frame.
    for (std::size_t i = 1; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        std::size_t j = i;
        for (; j > 0 && c->sortOrder < canvases_[j - 1]->sortOrder; --j) canvases_[j] = canvases_[j - 1];
        canvases_[j] = c;
    }
    const Rect full{{0.0f, 0.0f}, screen};
    Rect clear_of_banners = full;
    bool edges_read = false;
    for (size_t i = 0; i < canvases_.size(); ++i) {
        // The canvas itself covers the screen, whatever rectangle it carries, or the part of
        // it between the banners.
        Rect area = full;
        if (canvases_[i]->avoidBanners) {
            if (!edges_read) {
                const EngineModule::Edges e = engine.reserved_edges(screen);
                clear_of_banners.min.y = std::clamp(e.bottom, 0.0f, screen.y);
                clear_of_banners.max.y = std::clamp(screen.y - e.top, clear_of_banners.min.y, screen.y);
                edges_read = true;
            }
            area = clear_of_banners;
        }
        const float s = canvas_scale(*canvases_[i], area.size());
        SceneObject& root = canvases_[i]->object();
        const RectTransform* rt = root.get_component<RectTransform>();
        const bool nav = !rt || rt->keyNavigation;
        const int group = rt ? std::max(rt->keyGroup, 0) : 0;
        nodes_.push_back(LayoutNode{&root, area, glm::vec2(s), static_cast<int>(i), catches_pointer(root), nav, group});
        for (const auto& child : root.children()) add_tree(*child, area, glm::vec2(s), static_cast<int>(i), nav, group);
    }
}

void Layout::add_tree(SceneObject& obj, const Rect& parent, glm::vec2 unit, int canvas, bool key_navigation,
                      int key_group) {
    if (!obj.active_self() || obj.pending_destroy()) return;
    Rect r = parent;
    glm::vec2 u = unit;
    if (const RectTransform* rt = obj.get_component<RectTransform>()) {
        const glm::vec2 psize = parent.size();
        const glm::vec2 a0 = parent.min + rt->anchorMin * psize;
        const glm::vec2 a1 = parent.min + rt->anchorMax * psize;
        const glm::vec3 ls = obj.transform().local_scale();
        const glm::vec2 own(ls.x, ls.y);
        const glm::vec2 size = ((a1 - a0) + rt->sizeDelta * unit) * own;
        const glm::vec2 pivot_pos = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition * unit;
        r.min = pivot_pos - size * rt->pivot;
        r.max = r.min + size;
        // A negative size (mirrored by its scale) still covers the same pixels.
        if (r.min.x > r.max.x) std::swap(r.min.x, r.max.x);
        if (r.min.y > r.max.y) std::swap(r.min.y, r.max.y);
        u = unit * glm::abs(own);
        key_navigation = key_navigation && rt->keyNavigation;
        if (rt->keyGroup > 0) key_group = rt->keyGroup;
    }
    nodes_.push_back(LayoutNode{&obj, r, u, canvas, catches_pointer(obj), key_navigation, key_group});
    for (const auto& child : obj.children()) add_tree(*child, r, u, canvas, key_navigation, key_group);
}

int Layout::hit(glm::vec2 p) const {
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const LayoutNode& n = nodes_[i];
        if (n.hit_target && n.rect.contains(p)) return i;
    }
    return -1;
}

bool Layout::reachable(int node) const {
    const LayoutNode& n = nodes_[static_cast<size_t>(node)];
    const int top = hit(n.rect.centre());
    if (top < 0) return false;
    const LayoutNode& h = nodes_[static_cast<size_t>(top)];
    const SceneObject* root = &canvases_[static_cast<size_t>(h.canvas)]->object();
    for (const SceneObject* o = h.object; o; o = o == root ? nullptr : o->parent()) {
        if (selectable(*o)) return o == n.object;
    }
    return false;
}

void Layout::key_targets(std::vector<int>& out, int& cancel) const {
    out.clear();
    cancel = -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const LayoutNode& n = nodes_[i];
        if (!interactable_control(*n.object)) continue;
        const glm::vec2 c = n.rect.centre();
        if (!(n.rect.size().x >= 1.0f && n.rect.size().y >= 1.0f)) continue;
        if (c.x < 0.0f || c.y < 0.0f || c.x >= screen_.x || c.y >= screen_.y) continue;
        if (!reachable(static_cast<int>(i))) continue;
        // Escape reaches a cancel button even where the arrows do not (the city's GARAGE):
        // the topmost one, a dialog's rather than the screen's under it.
        if (const Button* b = n.object->get_component<Button>(); b && b->enabled() && b->interactable && b->cancel)
            cancel = static_cast<int>(i);
        if (!n.key_navigation) continue;
        // Insertion in reading order: a few dozen controls, no heap buffer.
        size_t j = out.size();
        out.push_back(static_cast<int>(i));
        for (; j > 0 && tabs_before(n, nodes_[static_cast<size_t>(out[j - 1])]); --j) out[j] = out[j - 1];
        out[j] = static_cast<int>(i);
    }
}

int Layout::find(const SceneObject* object) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].object == object) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine::ui
