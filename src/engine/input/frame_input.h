// The Input that answers every query from one InputFrame per frame plus the axis config.
// SdlInput (live devices), ReplayInput (a recorded frame list) and ScriptedInput (tests)
// differ only in where the frame comes from.
#pragma once

#include <functional>
#include <string>

#include "engine/input/axis_config.h"
#include "engine/input/input.h"
#include "engine/input/input_frame.h"

namespace engine {

class FrameInput : public Input {
public:
    FrameInput() { set_config(AxisConfig::defaults()); }

    // Axes from content/input.json; a missing or broken file keeps the standard axes and
    // returns false with the reason in `error`.
    bool load_config(const std::string& content_dir, std::string& error);
    void set_config(AxisConfig config);
    const AxisConfig& config() const { return config_; }

    // Makes `f` the current frame and advances the axes by its dt. A driver, when set, edits
    // the frame first: the autopilot presses the player's keys through it.
    void apply(const InputFrame& f);
    using Driver = std::function<void(InputFrame&)>;
    void set_driver(Driver d) { driver_ = std::move(d); }
    bool has_driver() const { return static_cast<bool>(driver_); }
    const InputFrame& frame() const { return frame_; }

    bool key(Key k) const override { return test(frame_.keys, k); }
    bool key_down(Key k) const override { return test(frame_.keys_down, k); }
    bool key_up(Key k) const override { return test(frame_.keys_up, k); }
    float axis(std::string_view name) const override { return axes_.value(config_.find(name)); }
    float axis_raw(std::string_view name) const override { return axes_.raw(config_.find(name)); }
    bool button(std::string_view name) const override;
    bool button_down(std::string_view name) const override;
    bool button_up(std::string_view name) const override;

    glm::vec2 mouse_position() const override { return frame_.mouse_position; }
    bool mouse_button(int b) const override { return bit(frame_.mouse_buttons, b); }
    bool mouse_button_down(int b) const override { return bit(frame_.mouse_down, b); }
    bool mouse_button_up(int b) const override { return bit(frame_.mouse_up, b); }

    int touch_count() const override { return static_cast<int>(frame_.touches.size()); }
    Touch touch(int i) const override;
    glm::vec3 acceleration() const override { return frame_.acceleration; }
    glm::ivec2 screen_size() const override { return frame_.screen_size; }
    bool focus_lost() const override { return frame_.focus_lost; }
    bool pad_button_down(int button) const override {
        return button >= 0 && button < 32 && ((frame_.pad_down >> button) & 1u);
    }

protected:
    static bool test(const KeySet& s, Key k) {
        const auto i = static_cast<size_t>(k);
        return i > 0 && i < kKeyCount && s.test(i);
    }
    static bool bit(uint32_t bits, int b) { return b >= 0 && b < 8 && ((bits >> b) & 1u); }
    // Any positive key or controller button of axis `name` in `keys` / `pad`.
    bool button_in(std::string_view name, const KeySet& keys, uint32_t pad) const;

    InputFrame frame_;
    AxisConfig config_;
    AxisValues axes_;
    Driver driver_;
};

}  // namespace engine
