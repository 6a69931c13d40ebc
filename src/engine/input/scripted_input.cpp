/*
 * Builds input frames from values set by code instead of a device. The setters change a pending
 * frame, next_, and step makes it current after comparing its held state with the frame before;
 * key, mouse button and pad edges come from that comparison. Axis reads look in a table of forced
 * values first and fall back to what the base class works out.
 */
#include "engine/input/scripted_input.h"

namespace engine {

void ScriptedInput::hold(Key k, bool held) {
    const auto i = static_cast<size_t>(k);
    if (i == 0 || i >= kKeyCount) return;
    next_.keys.set(i, held);
}

void ScriptedInput::tap(Key k) {
    const auto i = static_cast<size_t>(k);
    if (i == 0 || i >= kKeyCount) return;
    taps_.set(i);
}

void ScriptedInput::set_mouse_position(glm::vec2 pixels) {
    next_.mouse_position = pixels;
}

void ScriptedInput::set_mouse_button(int b, bool held) {
    if (b < 0 || b > 2) return;
    const auto bit = static_cast<uint8_t>(1u << b);
    next_.mouse_buttons = held ? (next_.mouse_buttons | bit) : (next_.mouse_buttons & ~bit);
}

void ScriptedInput::scroll(float notches) {
    next_.wheel += notches;
}

void ScriptedInput::set_pad_button(PadButton b, bool held) {
    const uint32_t bit = pad_bit(b);
    next_.pad_buttons = held ? (next_.pad_buttons | bit) : (next_.pad_buttons & ~bit);
}

void ScriptedInput::step(float dt) {
    InputFrame& f = next_;
    const InputFrame& prev = frame();
    f.dt = dt;
    // A tap never sets its key in keys, so the comparison alone would miss it; taps_ adds both
    // press and release to this one frame. Tapping a key that stays held adds neither.
    f.keys_down = (f.keys & ~prev.keys) | (taps_ & ~prev.keys);
    f.keys_up = (prev.keys & ~f.keys) | (taps_ & ~f.keys);
    f.mouse_down = static_cast<uint8_t>(f.mouse_buttons & ~prev.mouse_buttons);
    f.mouse_up = static_cast<uint8_t>(prev.mouse_buttons & ~f.mouse_buttons);
    f.pad_down = f.pad_buttons & ~prev.pad_buttons;
    f.pad_up = prev.pad_buttons & ~f.pad_buttons;
    f.mouse_delta = f.mouse_position - last_mouse_;
    last_mouse_ = f.mouse_position;
    apply(f);
    taps_.reset();
    f.wheel = 0.0f;
    f.focus_lost = false;  // an event of one frame
}

float ScriptedInput::axis(std::string_view name) const {
    const auto it = overrides_.find(name);
    return it != overrides_.end() ? it->second : FrameInput::axis(name);
}

float ScriptedInput::axis_raw(std::string_view name) const {
    const auto it = overrides_.find(name);
    return it != overrides_.end() ? it->second : FrameInput::axis_raw(name);
}

}  // namespace engine
