#include "engine/ui/ui_module.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/platform/window.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Colours of the parts the module draws itself (slider track, check box, drop-down list).
constexpr Color kTrack{0.10f, 0.11f, 0.15f, 0.85f};
constexpr Color kAccent{0.20f, 0.62f, 1.00f, 1.0f};
constexpr Color kKnob{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBox{0.97f, 0.97f, 0.98f, 1.0f};
constexpr Color kInk{0.12f, 0.13f, 0.16f, 1.0f};
constexpr Color kRowChosen{0.84f, 0.92f, 1.0f, 1.0f};
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr Color kFocus{1.0f, 0.78f, 0.05f, 1.0f};  // the key focus ring, amber on blue and on white
constexpr float kPressedShade = 0.78f;             // a held button darkens
constexpr float kDisabledShade = 0.6f;             // a non-interactable one is dim and see-through
constexpr float kDisabledAlpha = 0.6f;

// Shade darkens the colour channels only; transparency is scaled separately by alpha.
Color shaded(Color c, float shade, float alpha = 1.0f) {
    return {c.r * shade, c.g * shade, c.b * shade, c.a * alpha};
}

template <class T>
T* live(const SceneObject& o) {
    T* c = o.get_component<T>();
    return c && c->is_active_and_enabled() ? c : nullptr;
}

// The slider's knob travels between its ends inset by the knob's radius; a progress bar
// (not interactable) has no knob and fills the whole width.
struct SliderGeometry {
    // x0 and x1 are where the knob's centre stands at values 0 and 1.
    float x0, x1, knob_radius;
};
// Dragging and drawing both use this, so the knob stays under the finger. An interactable slider
// 200 wide and 40 high starting at x 100 has a radius of 20, so its knob travels from 120 to 280.
SliderGeometry slider_geometry(const Slider& s, const ui::Rect& r) {
    const float k = s.interactable ? std::min(r.size().y, r.size().x) * 0.5f : 0.0f;
    return {r.min.x + k, r.max.x - k, k};
}

}  // namespace

// Open list -------------------------------------------------------------------------------

int UiModule::ListGeometry::item_at(glm::vec2 p) const {
    // Rows count down from the top edge while y grows upwards. With the top at 300 and rows of 40,
    // y 215 gives 85 / 40, row 2. The clamp catches the bottom edge, where the division can come
    // out as count.
    if (!open || !box.contains(p) || row_height <= 0.0f) return -1;
    const int i = static_cast<int>((box.max.y - p.y) / row_height);
    return std::clamp(i, 0, count - 1);
}

ui::Rect UiModule::ListGeometry::row(int i) const {
    const float top = box.max.y - row_height * static_cast<float>(i);
    return ui::Rect{{box.min.x, top - row_height}, {box.max.x, top}};
}

// Must run after each layout build, since list_.node indexes that layout's nodes. The list counts
// as closed until the drop-down proves to be still there, usable and laid out.
void UiModule::place_open_list() {
    list_.open = false;
    Dropdown* d = open_list_.get();
    if (!d) return;
    // The lookup also fails when a parent is hidden, because hidden branches get no nodes.
    const int node = d->is_active_and_enabled() && d->interactable ? layout_.find(&d->object()) : -1;
    if (node < 0 || d->options.empty()) {
        open_list_.reset();  // hidden, disabled or emptied while open: the list goes with it
        return;
    }
    const ui::Rect r = layout_.nodes()[node].rect;
    // Each row is as tall as the drop-down itself: 40 px with five options makes a list 200 px
    // high.
    const float row = r.size().y;
    const float height = row * static_cast<float>(d->options.size());
    list_.open = true;
    list_.node = node;
    list_.row_height = row;
    list_.count = static_cast<int>(d->options.size());
    list_.box = ui::Rect{{r.min.x, r.min.y - height}, {r.max.x, r.min.y}};
    // Near the bottom of the screen the list opens upwards when there is room for it there.
    if (list_.box.min.y < 0.0f && r.max.y + height <= layout_.screen().y) {
        // A drop-down from y 100 to 140 with a 200 px list would reach -100, so the list takes 140
        // to 340 instead. If neither side has room it stays below and runs off the screen.
        list_.box = ui::Rect{{r.min.x, r.max.y}, {r.max.x, r.max.y + height}};
    }
}

// Module ------------------------------------------------------------------------------------

UiModule::UiModule() {
    key_nodes_.reserve(256);
    focusable_.reserve(256);
    focusable_widgets_.reserve(256);
    pointers_.reserve(8);
    touch_over_.reserve(8);
    labels_.reserve(8);
}

UiModule::~UiModule() = default;

Dropdown* UiModule::open_dropdown() const {
    return open_list_.get();
}

void UiModule::close_dropdown() {
    open_list_.reset();
    // Cleared at once, not at the next layout, because over_ui() and press() read it in between.
    list_.open = false;
}

void UiModule::scene_changed(Engine&) {
    // Presses on the old scene's widgets end with it; a finger still down stays down, so its
    // release is not taken for a new press.
    for (Pointer& p : pointers_) {
        p.clear_targets();
    }
    open_list_.reset();
    list_.open = false;
    layout_.clear();
    focus_.reset();  // the ring, when shown, moves to the new scene's first control
    focusable_.clear();
    focusable_widgets_.clear();
}

// Finds the pointer with this id or adds one; id -1 is the mouse. Adding may move the vector's
// storage, so a reference returned earlier must not be used after a call with a new id.
UiModule::Pointer& UiModule::pointer(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id) return p;
    }
    pointers_.push_back(Pointer{});
    pointers_.back().id = id;
    return pointers_.back();
}

bool UiModule::over_ui(glm::vec2 pos) const {
    // An open list catches every press (a press outside closes it), so it covers the screen.
    return list_.open || layout_.hit(pos) >= 0;
}

// Answers from what begin_frame() recorded, not from a fresh hit test. A negative id means the
// mouse, and a finger not reported this frame counts as not over the UI.
bool UiModule::pointer_over_ui(int finger_id) const {
    if (finger_id < 0) return mouse_over_;
    for (const auto& [id, over] : touch_over_) {
        if (id == finger_id) return over;
    }
    return false;
}

void UiModule::begin_frame(Engine& engine) {
    const Input& in = engine.input();
    glm::vec2 screen = in.screen_size();
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) screen = {1280.0f, 720.0f};
    layout_.build(engine, screen);
    place_open_list();

    touch_over_.clear();
    back_taken_ = false;
    if (engine.screen_covered()) {
        focusable_.clear();
        focusable_widgets_.clear();
        // The widgets are out of reach: a press in progress ends without a click.
        for (Pointer& p : pointers_) {
            if (p.down) release(p, glm::vec2(-1.0e9f));
            p.down = false;
        }
        for (int i = 0; i < in.touch_count(); ++i) pointer(in.touch(i).finger_id).swallowed = true;
        mouse_over_ = false;
        return;
    }
    for (Pointer& p : pointers_) p.seen = false;
    const int touches = in.touch_count();
    for (int i = 0; i < touches; ++i) {
        const Touch t = in.touch(i);
        Pointer& p = pointer(t.finger_id);
        p.seen = true;
        touch_over_.emplace_back(t.finger_id, over_ui(t.position));
        const bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (p.swallowed) {
            // A quick click ends in the frame after the one the advert closed in (the desktop's
            // mouse stands in for a finger whose press the game sees for a frame first).
            if (ending) p.swallowed = false;
            continue;
        }
        if (!p.down) {
            if (ending && t.phase == TouchPhase::Canceled) continue;
            p.down = true;
            press(p, t.position);
        } else if (!ending) {
            drag(p, t.position);
        }
        if (ending && p.down) {
            p.down = false;
            if (t.phase == TouchPhase::Canceled) {
                release(p, glm::vec2(-1.0e9f));  // far away: nothing is clicked, triggers still hear the up
            } else {
                release(p, t.position);
            }
        }
    }

    // The mouse is the pointer only while no finger is down: on desktop the input module also
    // reports the held left button as a touch, and on a phone touches also move the mouse.
    Pointer& m = pointer(-1);
    m.seen = true;
    const glm::vec2 mouse = in.mouse_position();
    mouse_over_ = over_ui(mouse);
    if (touches == 0) {
        if (!m.down && in.mouse_button_down(0)) {
            m.down = true;
            press(m, mouse);
        } else if (m.down && in.mouse_button(0)) {
            drag(m, mouse);
        }
        if (m.down && (in.mouse_button_up(0) || !in.mouse_button(0))) {
            m.down = false;
            release(m, mouse);
        }
    }

    // A finger that vanished without ending (device lost, replay cut) lets go far away.
    for (Pointer& p : pointers_) {
        if (!p.seen && p.down) {
            p.down = false;
            release(p, glm::vec2(-1.0e9f));
        }
    }
    std::erase_if(pointers_, [](const Pointer& p) { return !p.seen && !p.down; });

    // Whatever the pointer did may have opened or closed a panel: the keys act on the layout
    // the pointer left behind. A press of the pointer hides the ring until the next key.
    if (in.mouse_button_down(0) || (touches > 0 && in.touch(0).phase == TouchPhase::Began)) focus_shown_ = false;
    layout_.build(engine, screen);
    place_open_list();
    navigate(in);
}

// Chooses what this pointer acts on until its release. It climbs from the topmost node under pos
// to the canvas root, taking the nearest trigger and the nearest selectable widget, which may sit
// on different objects. Clicks wait for release().
void UiModule::press(Pointer& p, glm::vec2 pos) {
    p.clear_targets();
    if (list_.open) {
        const int item = list_.item_at(pos);
        if (item >= 0) {
            // Remembers the row as well as the list, because release() selects only if the pointer
            // is still on that same row.
            p.list_item = item;
            p.dropdown = open_list_;
        } else {
            open_list_.reset();  // a press beside the list closes it and does nothing else
            list_.open = false;
        }
        return;
    }
    const int hit = layout_.hit(pos);
    // With no targets set, the later drag and release of this pointer do nothing.
    if (hit < 0) return;
    const ui::LayoutNode& node = layout_.nodes()[hit];
    // The climb ends at the canvas that owns the node, so objects above the canvas never receive
    // the press.
    const SceneObject* root = &layout_.canvases()[node.canvas]->object();
    bool selectable = false;
    for (SceneObject* o = node.object; o; o = o == root ? nullptr : o->parent()) {
        if (!p.trigger) {
            if (EventTrigger* t = live<EventTrigger>(*o)) p.trigger = Handle<EventTrigger>(t);
        }
        if (!selectable) {
            // The nearest of these takes the press, even when it is not interactable: a dimmed
            // button under the finger swallows the press instead of passing it to its parent.
            Button* b = live<Button>(*o);
            Toggle* t = live<Toggle>(*o);
            Slider* s = live<Slider>(*o);
            Dropdown* d = live<Dropdown>(*o);
            // Set for a disabled widget too, which ends the search there. If one object carries
            // several kinds, the first interactable one in the order below is taken.
            selectable = b || t || s || d;
            if (b && b->interactable)
                p.button = Handle<Button>(b);
            else if (t && t->interactable)
                p.toggle = Handle<Toggle>(t);
            else if (s && s->interactable)
                p.slider = Handle<Slider>(s);
            else if (d && d->interactable)
                p.dropdown = Handle<Dropdown>(d);
        }
        if (p.trigger && selectable) break;
    }
    if (EventTrigger* t = p.trigger.get()) t->pointer_down();
    // The knob jumps to the finger on the press itself. The handle is looked up after
    // pointer_down() because that call may have changed the scene.
    if (Slider* s = p.slider.get()) drag_slider(*s, pos);
}

void UiModule::drag(Pointer& p, glm::vec2 pos) {
    // Only sliders follow a held pointer; the other targets wait for the release.
    if (Slider* s = p.slider.get()) drag_slider(*s, pos);
}

void UiModule::drag_slider(Slider& s, glm::vec2 pos) {
    // Checked on each move, since the slider can be hidden or disabled while it is held.
    if (!s.is_active_and_enabled() || !s.interactable) return;
    const int node = layout_.find(&s.object());
    if (node < 0) return;
    const SliderGeometry g = slider_geometry(s, layout_.nodes()[node].rect);
    const float span = g.x1 - g.x0;
    // Only x counts, so the finger may stray above or below the slider. With ends at 120 and 280,
    // x 160 gives 0.25 and x 50 is clamped to 0. A slider no wider than it is high has no travel
    // and reads 0.
    const float t = span > 0.0f ? (pos.x - g.x0) / span : 0.0f;
    s.set_normalized_value(std::clamp(t, 0.0f, 1.0f));
}

void UiModule::release(Pointer& p, glm::vec2 pos) {
    // Taken out first: the calls below may press, hide or destroy anything.
    const Handle<EventTrigger> trigger = p.trigger;
    const Handle<Button> button = p.button;
    const Handle<Toggle> toggle = p.toggle;
    const Handle<Dropdown> dropdown = p.dropdown;
    const int list_item = p.list_item;
    p.clear_targets();

    if (list_item >= 0) {
        Dropdown* d = dropdown.get();
        // The list may have been closed or replaced since the press, and sliding to another row
        // before letting go selects nothing.
        if (d && list_.open && open_list_ == dropdown && list_.item_at(pos) == list_item) {
            // Closed before set_value(), so whatever reacts to the new value already finds the
            // list gone.
            open_list_.reset();
            list_.open = false;
            if (d->is_active_and_enabled() && d->interactable) d->set_value(list_item);
        }
        return;
    }

    // Sent wherever the pointer lets go, unlike a click.
    if (EventTrigger* t = trigger.get(); t && t->is_active_and_enabled()) t->pointer_up();

    // A click needs the release over the widget that took the press.
    const auto released_over = [&](const Component& c) {
        if (!c.is_active_and_enabled()) return false;
        // Climbs the same way as press(), so letting go over a child image of a button still
        // clicks the button, while another widget lying on top prevents it.
        const int hit = layout_.hit(pos);
        if (hit < 0) return false;
        const ui::LayoutNode& node = layout_.nodes()[hit];
        const SceneObject* root = &layout_.canvases()[node.canvas]->object();
        for (const SceneObject* o = node.object; o; o = o == root ? nullptr : o->parent()) {
            if (o == &c.object()) return true;
        }
        return false;
    };
    // press() fills at most one of button, toggle, slider and drop-down, so one release performs
    // at most one of these actions.
    if (Button* b = button.get(); b && b->interactable && released_over(*b)) b->click();
    if (Toggle* t = toggle.get(); t && t->interactable && released_over(*t)) t->set_is_on(!t->isOn);
    if (Dropdown* d = dropdown.get(); d && d->interactable && released_over(*d) && !d->options.empty()) {
        open_list_ = dropdown;
        // Placed right away, so that other pointers handled in this same frame already meet the
        // open list.
        place_open_list();
    }
}

// Keys and controller -------------------------------------------------------------------------

namespace {

// The control of a key target (ui::Layout::key_targets).
Component* key_widget(const SceneObject& o) {
    if (Button* b = live<Button>(o); b && b->interactable) return b;
    if (Toggle* t = live<Toggle>(o); t && t->interactable) return t;
    if (Slider* s = live<Slider>(o); s && s->interactable) return s;
    if (Dropdown* d = live<Dropdown>(o); d && d->interactable) return d;
    return nullptr;
}

}  // namespace

void UiModule::collect_focusable() {
    int cancel = -1;
    layout_.key_targets(key_nodes_, cancel);
    focusable_.clear();
    focusable_widgets_.clear();
    for (int node : key_nodes_) {
        Component* w = key_widget(*layout_.nodes()[static_cast<size_t>(node)].object);
        focusable_.push_back({node, w});
        focusable_widgets_.push_back(w);
    }
    cancel_.reset();
    if (cancel >= 0) cancel_ = Handle<Button>(live<Button>(*layout_.nodes()[static_cast<size_t>(cancel)].object));
}

int UiModule::focus_index() const {
    const Component* w = focus_.get();
    if (!w) return -1;
    for (size_t i = 0; i < focusable_.size(); ++i) {
        if (focusable_[i].widget == w) return static_cast<int>(i);
    }
    return -1;
}

void UiModule::move_focus(glm::vec2 dir) {
    const int cur = focus_index();
    if (cur < 0) return;
    const std::vector<ui::LayoutNode>& nodes = layout_.nodes();
    const glm::vec2 from = nodes[static_cast<size_t>(focusable_[static_cast<size_t>(cur)].node)].rect.centre();
    // The nearest control ahead within 45 degrees of the arrow, a step sideways counting
    // double: in a grid the arrows keep to the row or the column, and at the end of a row
    // the focus stays rather than jumping to a far corner (Tab reaches everything).
    int best = -1;
    float best_score = 0.0f;
    for (size_t i = 0; i < focusable_.size(); ++i) {
        if (static_cast<int>(i) == cur) continue;
        const glm::vec2 d = nodes[static_cast<size_t>(focusable_[i].node)].rect.centre() - from;
        const float ahead = glm::dot(d, dir);
        const float side = std::abs(glm::dot(d, glm::vec2(-dir.y, dir.x)));
        if (ahead < 1.0f || side > ahead) continue;
        const float score = ahead + 2.0f * side;
        if (best < 0 || score < best_score) best = static_cast<int>(i), best_score = score;
    }
    if (best >= 0) focus_ = Handle<Component>(focusable_[static_cast<size_t>(best)].widget);
}

void UiModule::activate(Component& w) {
    if (auto* b = dynamic_cast<Button*>(&w)) {
        b->click();
    } else if (auto* t = dynamic_cast<Toggle*>(&w)) {
        t->set_is_on(!t->isOn);
    } else if (auto* d = dynamic_cast<Dropdown*>(&w); d && !d->options.empty()) {
        open_list_ = Handle<Dropdown>(d);
        list_cursor_ = std::clamp(d->value, 0, static_cast<int>(d->options.size()) - 1);
        place_open_list();
    }
}

void UiModule::navigate(const Input& in) {
    const auto pad = [&](PadButton b) { return in.pad_button_down(static_cast<int>(b)); };
    const bool up = in.key_down(Key::Up) || pad(PadButton::DpadUp);
    const bool down = in.key_down(Key::Down) || pad(PadButton::DpadDown);
    const bool left = in.key_down(Key::Left) || pad(PadButton::DpadLeft);
    const bool right = in.key_down(Key::Right) || pad(PadButton::DpadRight);
    const bool tab = in.key_down(Key::Tab);
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    const bool press = in.key_down(Key::Return) || pad(PadButton::A);
    const bool back = in.key_down(Key::Escape) || pad(PadButton::B);

    if (list_.open) {
        // The open list takes every key: up and down walk it, Return chooses, Escape closes.
        Dropdown* d = open_list_.get();
        list_cursor_ = std::clamp(list_cursor_ < 0 ? d->value : list_cursor_, 0, list_.count - 1);
        if (up || down || tab || left || right || press || back) focus_shown_ = true;
        if (up) list_cursor_ = std::max(0, list_cursor_ - 1);
        if (down) list_cursor_ = std::min(list_.count - 1, list_cursor_ + 1);
        if (press || back) {
            const int chosen = list_cursor_;
            close_dropdown();
            list_cursor_ = -1;
            back_taken_ = back;
            if (press && d->is_active_and_enabled() && d->interactable) d->set_value(chosen);
        }
        collect_focusable();
        return;
    }
    list_cursor_ = -1;

    collect_focusable();
    if (Button* cancel = cancel_.get(); back && cancel) {
        back_taken_ = true;
        cancel->click();
        return;
    }
    const bool moved = up || down || left || right || tab;
    if (!moved && !press) return;
    if (focusable_.empty()) return;
    int cur = focus_index();
    if (!focus_shown_ || cur < 0) {
        // The first key only shows where the focus is: where it was, when that control can
        // still be reached, else the first control.
        if (cur < 0) focus_ = Handle<Component>(focusable_.front().widget);
        focus_shown_ = true;
        return;
    }
    Component& w = *focusable_[static_cast<size_t>(cur)].widget;
    if (auto* s = dynamic_cast<Slider*>(&w); s && (left || right)) {
        const float range = s->maxValue - s->minValue;
        const float step = s->wholeNumbers ? std::max(1.0f, std::round(range / 10.0f)) : range / 10.0f;
        s->set_value(s->value + (right ? step : -step));
        return;
    }
    if (tab) {
        const int n = static_cast<int>(focusable_.size());
        cur = (cur + (shift ? n - 1 : 1)) % n;
        focus_ = Handle<Component>(focusable_[static_cast<size_t>(cur)].widget);
    } else if (up) {
        move_focus({0.0f, 1.0f});
    } else if (down) {
        move_focus({0.0f, -1.0f});
    } else if (left) {
        move_focus({-1.0f, 0.0f});
    } else if (right) {
        move_focus({1.0f, 0.0f});
    } else if (press) {
        activate(w);
    }
}

// Drawing ------------------------------------------------------------------------------------

void UiModule::render(Engine& engine) {
    Renderer* renderer = engine.renderer();
    if (!renderer || !renderer->has_gl() || !renderer->window() || painter_failed_) {
        labels_.clear();
        return;
    }
    if (!painter_) {
        auto p = std::make_unique<ui::Painter>();
        std::string error;
        if (!p->init(error)) {
            log::error("ui: cannot draw the interface: " + error);
            painter_failed_ = true;
            return;
        }
        painter_ = std::move(p);
    }
    const glm::vec2 screen = renderer->window()->size();
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    layout_.build(engine, screen);
    place_open_list();
    if (focus_shown_) {
        // A press of this frame may have opened a dialog over the focused control: the ring
        // moves to the dialog's first control instead of staying on one it covers.
        collect_focusable();
        if (focus_index() < 0) {
            focus_.reset();
            if (!focusable_.empty()) focus_ = Handle<Component>(focusable_.front().widget);
        }
    }
    draw(engine, screen);
}

void UiModule::draw(Engine& engine, glm::vec2 screen) {
    static std::set<std::string> warned_sprites;
    ui::Painter& paint = *painter_;
    const ui::Font* regular = ui::Font::regular();
    const ui::Font* bold = ui::Font::bold();
    paint.begin(screen);

    const auto held = [&](const Component* c) {
        for (const Pointer& p : pointers_) {
            if (p.down && (p.button.get() == c || p.toggle.get() == c || p.dropdown.get() == c)) return true;
        }
        return false;
    };

    for (const ui::LayoutNode& n : layout_.nodes()) {
        const SceneObject& o = *n.object;
        const ui::Rect& r = n.rect;
        const float unit = std::min(n.unit.x, n.unit.y);

        // The picture of a button, toggle or drop-down shows its state.
        float shade = 1.0f, alpha = 1.0f;
        const Component* selectable = nullptr;
        bool interactable = true;
        if (const Button* b = live<Button>(o))
            selectable = b, interactable = b->interactable;
        else if (const Toggle* t = live<Toggle>(o))
            selectable = t, interactable = t->interactable;
        else if (const Dropdown* d = live<Dropdown>(o))
            selectable = d, interactable = d->interactable;
        if (selectable && !interactable)
            shade = kDisabledShade, alpha = kDisabledAlpha;
        else if (selectable && held(selectable))
            shade = kPressedShade;

        const Image* img = live<Image>(o);
        if (img) {
            const Color c = shaded(img->color, shade, alpha);
            ui::SpriteShape sp;
            if (find_sprite(img->sprite, sp)) {
                float radius = img->cornerRadius * unit;
                if (sp.radius_factor > 0.0f && radius <= 0.0f)
                    radius = sp.radius_factor * std::min(r.size().x, r.size().y) * 0.5f;
                paint.shape(sp.shape, r, c, radius, img->fillAmount, sp.quarter_turns, img->rotation);
            } else {
                if (!img->sprite.empty() && warned_sprites.insert(img->sprite).second) {
                    log::warning("ui: no built-in sprite '" + img->sprite + "' (" + o.path() +
                                 "); drawn as a rectangle");
                }
                paint.shape(ui::Shape::RoundRect, r, c, img->cornerRadius * unit, img->fillAmount, 0, img->rotation);
            }
        }

        if (const Slider* s = live<Slider>(o)) {
            const SliderGeometry g = slider_geometry(*s, r);
            const float h = r.size().y;
            const float cy = r.centre().y;
            const float track_h = s->interactable ? h * 0.36f : h;
            const ui::Rect track{{r.min.x, cy - track_h * 0.5f}, {r.max.x, cy + track_h * 0.5f}};
            paint.shape(ui::Shape::RoundRect, track, kTrack, track_h * 0.5f);
            const float x = g.x0 + (g.x1 - g.x0) * s->normalized_value();
            if (s->interactable) {
                // The fill runs to the knob's centre and keeps the track's round end.
                const ui::Rect fill{track.min, {std::max(x, track.min.x + track_h), track.max.y}};
                paint.shape(ui::Shape::RoundRect, fill, kAccent, track_h * 0.5f);
            } else {
                paint.shape(ui::Shape::RoundRect, track, kAccent, track_h * 0.5f, s->normalized_value());
            }
            if (s->interactable) {
                const float k = g.knob_radius * 0.92f;
                paint.shape(ui::Shape::Circle, ui::Rect{{x - k - 1.0f, cy - k - 2.0f}, {x + k + 1.0f, cy + k}},
                            kShadow);
                paint.shape(ui::Shape::Circle, ui::Rect{{x - k, cy - k}, {x + k, cy + k}}, kKnob);
            }
        }

        if (const Toggle* t = live<Toggle>(o)) {
            const float side = std::min(r.size().x, r.size().y);
            const float cy = r.centre().y;
            const ui::Rect box{{r.min.x, cy - side * 0.5f}, {r.min.x + side, cy + side * 0.5f}};
            const float a = t->interactable ? 1.0f : kDisabledAlpha;
            paint.shape(ui::Shape::RoundRect, box, shaded(kTrack, 1.0f, a), side * 0.22f);
            const float inset = std::max(1.0f, side * 0.08f);
            const ui::Rect inner{box.min + glm::vec2(inset), box.max - glm::vec2(inset)};
            paint.shape(ui::Shape::RoundRect, inner, shaded(t->isOn ? kAccent : kBox, shade, a), side * 0.16f);
            if (t->isOn) {
                const float pad = side * 0.16f;
                paint.shape(ui::Shape::Check, ui::Rect{box.min + glm::vec2(pad), box.max - glm::vec2(pad)},
                            shaded(kKnob, 1.0f, a));
            }
        }

        if (const Dropdown* d = live<Dropdown>(o)) {
            const float h = r.size().y;
            if (!img) paint.shape(ui::Shape::RoundRect, r, shaded(kBox, shade, alpha), std::min(8.0f * unit, h * 0.3f));
            const float pad = std::max(4.0f, h * 0.25f);
            const float arrow = h * 0.3f;
            const ui::Rect arrow_box{{r.max.x - pad - arrow, r.centre().y - arrow * 0.5f},
                                     {r.max.x - pad, r.centre().y + arrow * 0.5f}};
            paint.shape(ui::Shape::Caret, arrow_box, shaded(kInk, 1.0f, alpha), 0.0f, 1.0f, 3);
            if (regular && d->value >= 0 && d->value < static_cast<int>(d->options.size())) {
                const ui::Rect caption{{r.min.x + pad, r.min.y}, {arrow_box.min.x - pad * 0.5f, r.max.y}};
                paint.text(*regular, d->options[d->value], caption, h * 0.5f, 0, shaded(kInk, 1.0f, alpha));
            }
        }

        if (const Text* t = live<Text>(o)) {
            const ui::Font* font = t->bold ? bold : regular;
            if (font) {
                const float px = ui::fitted_label_px(*font, *t, r.size(), n.unit.y, text_scale_);
                paint.text(*font, t->text, r, px, std::clamp(t->alignment, 0, 2), t->color);
            }
        }
    }

    // The focus ring: a bright frame just outside the focused control, over its neighbours.
    const auto ring = [&](const ui::Rect& r, float unit) {
        const float w = std::max(2.0f, 3.0f * unit);
        const float gap = std::max(1.0f, 2.0f * unit);
        const ui::Rect o{r.min - glm::vec2(gap + w), r.max + glm::vec2(gap + w)};
        const ui::Rect bars[4] = {{o.min, {o.max.x, o.min.y + w}},
                                  {{o.min.x, o.max.y - w}, o.max},
                                  {{o.min.x, o.min.y + w}, {o.min.x + w, o.max.y - w}},
                                  {{o.max.x - w, o.min.y + w}, {o.max.x, o.max.y - w}}};
        for (const ui::Rect& b : bars) paint.shape(ui::Shape::RoundRect, b, kFocus, w * 0.5f);
    };
    if (focus_shown() && !list_.open) {
        if (const int node = layout_.find(&focus_.get()->object()); node >= 0) {
            const ui::LayoutNode& n = layout_.nodes()[static_cast<size_t>(node)];
            ring(n.rect, std::min(n.unit.x, n.unit.y));
        }
    }

    if (list_.open) {
        const Dropdown* d = open_list_.get();
        const float unit = std::min(layout_.nodes()[list_.node].unit.x, layout_.nodes()[list_.node].unit.y);
        const float radius = std::min(8.0f * unit, list_.row_height * 0.3f);
        const ui::Rect shadow{list_.box.min + glm::vec2(2.0f, -4.0f), list_.box.max + glm::vec2(2.0f, -4.0f)};
        paint.shape(ui::Shape::RoundRect, shadow, kShadow, radius);
        paint.shape(ui::Shape::RoundRect, list_.box, kBox, radius);
        const float pad = std::max(4.0f, list_.row_height * 0.25f);
        for (int i = 0; i < list_.count; ++i) {
            const ui::Rect row = list_.row(i);
            if (i == d->value) {
                paint.shape(ui::Shape::RoundRect, ui::Rect{row.min + glm::vec2(2.0f), row.max - glm::vec2(2.0f)},
                            kRowChosen, radius);
            }
            if (focus_shown_ && i == list_cursor_) ring(row, unit);
            if (regular) {
                paint.text(*regular, d->options[i],
                           ui::Rect{{row.min.x + pad, row.min.y}, {row.max.x - pad, row.max.y}},
                           list_.row_height * 0.5f, 0, kInk);
            }
        }
    }
    paint.flush();

    // Immediate-mode labels come last, over every canvas.
    labels_.clear();
    engine.dispatch_on_gui();
    for (const ui::GuiLabel& l : labels_) {
        const ui::Font* font = regular;
        if (!font || l.size <= 0) continue;
        const ui::Rect box{{l.pos_px.x, 0.0f}, {screen.x, screen.y - l.pos_px.y}};
        paint.text(*font, l.text, box, static_cast<float>(l.size), 0, l.color, ui::VAlign::Top, false);
    }
    // A notice about the saved progress sits over everything, in a dark band at the top.
    if (const std::string& notice = engine.player_notice(); !notice.empty() && regular) {
        const float h = std::max(18.0f, screen.y * 0.045f);
        const ui::Rect band{{screen.x * 0.1f, h * 0.4f}, {screen.x * 0.9f, h * 2.0f}};
        paint.shape(ui::Shape::RoundRect, band, Color{0.08f, 0.08f, 0.1f, 0.88f}, h * 0.3f);
        paint.text(*regular, notice, band, h * 0.8f, 1, Color{1.0f, 0.85f, 0.4f, 1.0f});
    }
    if (!notice_.empty() && regular) {
        const float size = std::max(14.0f, screen.y / 36.0f);
        const ui::Rect box{{size * 0.5f, 0.0f}, {screen.x - size * 0.5f, size * 1.5f}};
        paint.text(*regular, notice_, box, size, 0, Color{1.0f, 0.78f, 0.25f, 1.0f}, ui::VAlign::Top, false);
    }
    paint.end();
}

namespace ui {

void gui_label(Engine& e, glm::vec2 pos_px, std::string text, Color color, int size) {
    if (UiModule* m = e.ui()) m->queue_label(ui::GuiLabel{pos_px, std::move(text), color, size});
}

void gui_label_shadowed(Engine& e, glm::vec2 pos_px, std::string text, Color color, int size) {
    const float offset = std::max(1.0f, static_cast<float>(size) * 0.08f);
    gui_label(e, pos_px + glm::vec2(offset), text, Color{0.0f, 0.0f, 0.0f, 0.85f * color.a}, size);
    gui_label(e, pos_px, std::move(text), color, size);
}

}  // namespace ui
}  // namespace engine
