/*
 * Feeds one InputFrame at a time into the axis state and answers named-button and touch queries
 * from the stored frame. A config change also resets the axis values, and apply has to run once
 * per frame, since each call advances the ramps by that frame's dt.
 */
#include "engine/input/frame_input.h"

namespace engine {

bool FrameInput::load_config(const std::string& content_dir, std::string& error) {
    AxisConfig c;
    if (!AxisConfig::load(content_dir + "/input.json", c, error)) return false;
    set_config(std::move(c));
    return true;
}

void FrameInput::set_config(AxisConfig config) {
    config_ = std::move(config);
    axes_.reset(config_);
}

void FrameInput::apply(const InputFrame& f) {
    frame_ = f;  // reuses the touch buffer's capacity: no allocation in a steady frame
    // Trimmed before the axes advance, so every later reader sees the same limited list.
    if (frame_.touches.size() > kMaxTouches) frame_.touches.resize(kMaxTouches);
    if (driver_) driver_(frame_);
    axes_.advance(config_, frame_);
}

// Negative keys, stick and invert play no part, and an unknown name reads as not pressed.
bool FrameInput::button_in(std::string_view name, const KeySet& keys, uint32_t pad) const {
    const int i = config_.find(name);
    if (i < 0) return false;
    const AxisDef& a = config_.axes[i];
    for (Key k : a.positive) {
        if (test(keys, k)) return true;
    }
    return a.pad_button >= 0 && ((pad >> a.pad_button) & 1u);
}

bool FrameInput::button(std::string_view name) const {
    return button_in(name, frame_.keys, frame_.pad_buttons);
}
bool FrameInput::button_down(std::string_view name) const {
    return button_in(name, frame_.keys_down, frame_.pad_down);
}
bool FrameInput::button_up(std::string_view name) const {
    return button_in(name, frame_.keys_up, frame_.pad_up);
}

// An index out of range gives a default Touch instead of reading past the list.
Touch FrameInput::touch(int i) const {
    if (i < 0 || i >= touch_count()) return Touch{};
    return frame_.touches[i];
}

}  // namespace engine
