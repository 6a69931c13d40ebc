// Named input axes and buttons (content/input.json), and their per-frame values.
//
// A key axis moves towards -1, 0 or +1 (negative and positive keys) at `sensitivity` units per
// second and falls back to 0 at `gravity` units per second, so a tapped key gives a short ramp
// rather than a jump; the game-controller stick, when pushed past `dead`, sets the value
// directly. A mouse axis is the frame's pointer movement (or wheel notches) × `sensitivity`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_frame.h"

namespace engine {

enum class AxisSource : uint8_t { Keys, MouseX, MouseY, Wheel };
enum class StickAxis : int8_t { None = -1, LeftX = 0, LeftY = 1 };

struct AxisDef {
    std::string name;
    AxisSource source = AxisSource::Keys;
    std::vector<Key> positive;
    std::vector<Key> negative;
    float gravity = 3.0f;      // units per second back to 0 with no key held [Limit: >= 0]
    float sensitivity = 3.0f;  // units per second towards the target; for mouse axes a scale [Limit: >= 0]
    float dead = 0.001f;       // values this close to 0 read as 0 [Limit: 0..1]
    bool snap = true;          // an opposite key jumps the value to 0 before it ramps
    bool invert = false;
    StickAxis stick = StickAxis::None;
    int pad_button = -1;  // PadButton index that holds this button, -1 none
};

struct AxisConfig {
    std::vector<AxisDef> axes;

    // The game's standard axes, used when content/input.json is missing or broken.
    static AxisConfig defaults();
    // False with "FILE: /axes/N/field: reason" in `error`; `out` is untouched then.
    static bool load(const std::string& path, AxisConfig& out, std::string& error);
    static bool from_json_text(const std::string& text, const std::string& file, AxisConfig& out, std::string& error);
    // Index of the axis named `name`, -1 when there is none.
    int find(std::string_view name) const;
};

// Current value of every axis of a config, advanced once per frame.
class AxisValues {
public:
    void reset(const AxisConfig& config);
    void advance(const AxisConfig& config, const InputFrame& frame);
    float value(int index) const {
        return index >= 0 && index < static_cast<int>(values_.size()) ? values_[index] : 0.0f;
    }
    float raw(int index) const { return index >= 0 && index < static_cast<int>(raw_.size()) ? raw_[index] : 0.0f; }

private:
    std::vector<float> values_;
    std::vector<float> raw_;
};

}  // namespace engine
