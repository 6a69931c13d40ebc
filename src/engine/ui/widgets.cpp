#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

std::vector<Canvas*>& enabled_canvases() {
    static std::vector<Canvas*> list;
    return list;
}

// The component of registered type `type_name` on `obj`, or nullptr.
Component* find_bound_component(const SceneObject& obj, const std::string& type_name) {
    for (const auto& c : obj.components()) {
        if (!c->pending_destroy() && c->type_name() == type_name) return c.get();
    }
    return nullptr;
}

// The operation to call and the argument to call it with. `value` is the widget's own value
// (nullptr for a button); it fills the argument only when the binding carries none.
void call_binding(const Binding& b, const OpArg* value, ArgKind value_kind) {
    SceneObject* target = b.target.get();
    if (!target) return;  // the target was destroyed since the scene loaded: nothing to call
    Component* comp = find_bound_component(*target, b.component);
    if (!comp || !comp->type()) {
        log::warning("ui: '" + target->path() + "' no longer has a " + b.component + " for '" + b.op + "'");
        return;
    }
    const TypeInfo& info = *comp->type();
    const auto kind = static_cast<ArgKind>(b.arg_kind);
    const OpInfo* op = nullptr;
    OpArg arg;
    if (kind != ArgKind::None) {
        op = info.find_op(b.op, kind);
        arg.i = b.int_arg;
        arg.f = b.float_arg;
        arg.b = b.bool_arg;
        arg.s = b.string_arg;
        arg.o = b.object_arg.get();
    } else {
        // Prefer the overload that takes the widget's own value, then the one taking nothing,
        // then whatever the scene validated (it gets the value converted, or zero).
        if (value) op = info.find_op(b.op, value_kind);
        if (!op) op = info.find_op(b.op, ArgKind::None);
        if (!op) op = info.find_op_any(b.op);
        if (value) arg = *value;
    }
    if (!op) {
        log::warning("ui: " + b.component + " has no operation '" + b.op + "' taking " + arg_kind_name(kind));
        return;
    }
    op->call(*comp, arg);
}

// One value in every form an operation might take, so a slider may drive an int operation.
OpArg value_arg(float v) {
    OpArg a;
    a.f = v;
    a.i = static_cast<int>(std::lround(std::clamp(v, -2.0e9f, 2.0e9f)));
    a.b = v != 0.0f;
    return a;
}

void call_all(const std::vector<Binding>& bindings, const OpArg* value, ArgKind kind) {
    // By index: an operation may add bindings to this very widget.
    for (size_t i = 0; i < bindings.size(); ++i) {
        const Binding b = bindings[i];  // NOLINT(performance-unnecessary-copy-initialization): see above
        call_binding(b, value, kind);
    }
}

}  // namespace

Canvas::~Canvas() {
    std::erase(enabled_canvases(), this);
}

void Canvas::on_enable() {
    auto& list = enabled_canvases();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::on_disable() {
    std::erase(enabled_canvases(), this);
}

const std::vector<Canvas*>& Canvas::all_enabled() {
    return enabled_canvases();
}

void Binding::invoke() const {
    call_binding(*this, nullptr, ArgKind::None);
}

void Binding::invoke_with(float v) const {
    const OpArg a = value_arg(v);
    call_binding(*this, &a, ArgKind::Float);
}

void Binding::invoke_with(bool v) const {
    OpArg a = value_arg(v ? 1.0f : 0.0f);
    a.b = v;
    call_binding(*this, &a, ArgKind::Bool);
}

void Binding::invoke_with(int v) const {
    OpArg a;
    a.i = v;
    a.f = static_cast<float>(v);
    a.b = v != 0;
    call_binding(*this, &a, ArgKind::Int);
}

// Button ------------------------------------------------------------------------------------

void Button::click() {
    if (!interactable) return;
    const Handle<Button> self(this);
    call_all(onClick, nullptr, ArgKind::None);
    if (self) call_listeners(listeners_);
}

// EventTrigger --------------------------------------------------------------------------------

void EventTrigger::pointer_down() {
    call_all(onPointerDown, nullptr, ArgKind::None);
}
void EventTrigger::pointer_up() {
    call_all(onPointerUp, nullptr, ArgKind::None);
}

// Toggle ----------------------------------------------------------------------------------------

void Toggle::set_is_on(bool on) {
    if (isOn == on) return;
    isOn = on;
    const Handle<Toggle> self(this);
    OpArg a = value_arg(on ? 1.0f : 0.0f);
    a.b = on;
    call_all(onValueChanged, &a, ArgKind::Bool);
    if (self) call_listeners(listeners_, on);
}

// Slider ----------------------------------------------------------------------------------------

float Slider::normalized_value() const {
    const float range = maxValue - minValue;
    if (!(range > 0.0f)) return 0.0f;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

void Slider::set_value(float v) {
    if (!std::isfinite(v)) return;  // a NaN would stick: every later comparison fails
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    const Handle<Slider> self(this);
    const OpArg a = value_arg(v);
    call_all(onValueChanged, &a, ArgKind::Float);
    if (self) call_listeners(listeners_, v);
}

// Dropdown --------------------------------------------------------------------------------------

void Dropdown::set_value(int v) {
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    v = std::clamp(v, 0, last);
    if (v == value) return;
    value = v;
    const Handle<Dropdown> self(this);
    OpArg a;
    a.i = v;
    a.f = static_cast<float>(v);
    a.b = v != 0;
    call_all(onValueChanged, &a, ArgKind::Int);
    if (self) call_listeners(listeners_, v);
}

}  // namespace engine
