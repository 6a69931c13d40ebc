/*
 * Reads the table of input axes from JSON, or builds a default one, and turns each frame's input
 * into a smoothed and a raw value per axis. Loading runs from the document through each axis to
 * its keys and numbers, stopping at the first error with a message that names the place.
 * AxisValues keeps two arrays parallel to the config's axes, so a position returned by
 * AxisConfig::find() also fits them. advance() should run once per frame, since key axes ramp by
 * the frame's dt from the value of the frame before.
 */
#include "engine/input/axis_config.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/scene_loader.h"

namespace engine {
namespace {

// Gravity, sensitivity, dead zone and snap keep the AxisDef defaults; callers change them
// afterwards where needed.
AxisDef key_axis(std::string name, std::vector<Key> negative, std::vector<Key> positive, StickAxis stick) {
    AxisDef a;
    a.name = std::move(name);
    a.negative = std::move(negative);
    a.positive = std::move(positive);
    a.stick = stick;
    return a;
}

AxisDef mouse_axis(std::string name, AxisSource source) {
    AxisDef a;
    a.name = std::move(name);
    a.source = source;
    // For pointer and wheel axes this is a plain factor, not a rate per second: a movement of 30
    // reads as 3.
    a.sensitivity = 0.1f;
    a.dead = 0.0f;
    return a;
}

// Never overshoots: from 0.9 towards 1 with a step of 0.3 it returns 1. The step must not be
// negative, or the value would move away from its target.
float move_towards(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// One held key is enough and more add nothing, so A and Left together still count once. An empty
// list is never held.
bool any_held(const std::vector<Key>& keys, const KeySet& held) {
    for (Key k : keys) {
        if (held.test(static_cast<size_t>(k))) return true;
    }
    return false;
}

// Both limits are inclusive, and `out` is written only on success.
bool read_number(const nlohmann::json& j, const std::string& where, float lo, float hi, float& out,
                 std::string& error) {
    if (!j.is_number()) {
        error = where + ": expected a number";
        return false;
    }
    const double v = j.get<double>();
    // The finite test is needed because NaN would slip through both comparisons.
    if (!std::isfinite(v) || v < lo || v > hi) {
        error = where + ": must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool read_keys(const nlohmann::json& j, const std::string& where, std::vector<Key>& out, std::string& error) {
    if (!j.is_array()) {
        error = where + ": expected an array of key names";
        return false;
    }
    // The file's list replaces the keys already there instead of adding to them.
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        // An entry that is not a string fails just like an unknown name, and the message quotes it
        // as it stands in the file.
        const auto k = j[i].is_string() ? key_from_name(j[i].get<std::string>()) : std::nullopt;
        if (!k) {
            error = where + "/" + std::to_string(i) + ": unknown key " + j[i].dump();
            return false;
        }
        out.push_back(*k);
    }
    return true;
}

// Members missing from the JSON leave the matching fields of `a` as they came in. On failure `a`
// may be half filled, so the caller must discard it, as from_json() does.
bool read_axis(const nlohmann::json& j, const std::string& where, AxisDef& a, std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string at = where + "/" + key;
        const nlohmann::json& v = it.value();
        if (key == "name") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = at + ": expected a non-empty name";
                return false;
            }
            a.name = v.get<std::string>();
        } else if (key == "positive") {
            if (!read_keys(v, at, a.positive, error)) return false;
        } else if (key == "negative") {
            if (!read_keys(v, at, a.negative, error)) return false;
        } else if (key == "gravity") {
            if (!read_number(v, at, 0.0f, 1e6f, a.gravity, error)) return false;
        } else if (key == "sensitivity") {
            if (!read_number(v, at, 0.0f, 1e6f, a.sensitivity, error)) return false;
        } else if (key == "dead") {
            if (!read_number(v, at, 0.0f, 1.0f, a.dead, error)) return false;
        } else if (key == "snap" || key == "invert") {
            if (!v.is_boolean()) {
                error = at + ": expected true or false";
                return false;
            }
            (key == "snap" ? a.snap : a.invert) = v.get<bool>();
        } else if (key == "mouse") {
            // Choosing a mouse source makes advance() ignore the axis's keys, stick and controller
            // button.
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "x")
                a.source = AxisSource::MouseX;
            else if (s == "y")
                a.source = AxisSource::MouseY;
            else if (s == "wheel")
                a.source = AxisSource::Wheel;
            else {
                error = at + ": expected \"x\", \"y\" or \"wheel\"";
                return false;
            }
        } else if (key == "stick") {
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "left_x")
                a.stick = StickAxis::LeftX;
            else if (s == "left_y")
                a.stick = StickAxis::LeftY;
            else {
                error = at + ": expected \"left_x\" or \"left_y\"";
                return false;
            }
        } else if (key == "pad_button") {
            const auto b = v.is_string() ? pad_button_from_name(v.get<std::string>()) : std::nullopt;
            if (!b) {
                error = at + ": unknown controller button " + v.dump();
                return false;
            }
            // Kept as a bit position, which advance() uses to shift the pad_buttons mask.
            a.pad_button = static_cast<int>(*b);
        } else {
            // Unknown members are errors, so a misspelt setting is reported rather than silently
            // left at its default.
            error = at + ": unknown field";
            return false;
        }
    }
    // Can only be checked after the loop, as a missing name shows once all members have been seen.
    if (a.name.empty()) {
        error = where + ": an axis needs a \"name\"";
        return false;
    }
    return true;
}

// Other top-level members are ignored, and an empty "axes" array gives a config with no axes.
bool from_json(const nlohmann::json& doc, const std::string& file, AxisConfig& out, std::string& error) {
    auto it = doc.is_object() ? doc.find("axes") : doc.end();
    if (!doc.is_object() || it == doc.end() || !it->is_array()) {
        error = file + ": /axes: expected an array of axes";
        return false;
    }
    // Starts empty, not from defaults(), so a file has to list every axis it wants. `out` is
    // replaced only when all of them have been read.
    AxisConfig c;
    for (size_t i = 0; i < it->size(); ++i) {
        AxisDef a;
        if (!read_axis((*it)[i], file + ": /axes/" + std::to_string(i), a, error)) return false;
        // find() returns the first match, so a second axis of the same name could never be reached
        // by name.
        if (c.find(a.name) >= 0) {
            error = file + ": /axes/" + std::to_string(i) + "/name: axis \"" + a.name + "\" is defined twice";
            return false;
        }
        c.axes.push_back(std::move(a));
    }
    out = std::move(c);
    return true;
}

}  // namespace

AxisConfig AxisConfig::defaults() {
    AxisConfig c;
    c.axes.push_back(key_axis("Horizontal", {Key::A, Key::Left}, {Key::D, Key::Right}, StickAxis::LeftX));
    // The pedals answer at once, pressed and released: a throttle that lingered after the key
    // came up would roll a car being parked on past its bay.
    AxisDef vertical = key_axis("Vertical", {Key::S, Key::Down}, {Key::W, Key::Up}, StickAxis::LeftY);
    // Rates are per second: at 60 frames a second one step is about 16.7, more than the full way
    // from -1 to 1, so the value arrives within one frame.
    vertical.gravity = 1000.0f;
    vertical.sensitivity = 1000.0f;
    c.axes.push_back(std::move(vertical));
    // With no negative keys and no stick, this axis rests at 0 and goes to 1.
    AxisDef jump = key_axis("Jump", {}, {Key::Space}, StickAxis::None);
    jump.gravity = 1000.0f;
    jump.sensitivity = 1000.0f;
    jump.pad_button = static_cast<int>(PadButton::A);
    c.axes.push_back(std::move(jump));
    c.axes.push_back(mouse_axis("Mouse X", AxisSource::MouseX));
    c.axes.push_back(mouse_axis("Mouse Y", AxisSource::MouseY));
    c.axes.push_back(mouse_axis("Mouse ScrollWheel", AxisSource::Wheel));
    return c;
}

bool AxisConfig::load(const std::string& path, AxisConfig& out, std::string& error) {
    nlohmann::json doc;
    if (!SceneLoader::read_json(path, doc, error)) return false;
    return from_json(doc, path, out, error);
}

bool AxisConfig::from_json_text(const std::string& text, const std::string& file, AxisConfig& out, std::string& error) {
    nlohmann::json doc;
    if (!SceneLoader::parse_json(text, file, doc, error)) return false;
    return from_json(doc, file, out, error);
}

// The match is exact, case included; -1 when there is no such axis.
int AxisConfig::find(std::string_view name) const {
    for (size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void AxisValues::reset(const AxisConfig& config) {
    values_.assign(config.axes.size(), 0.0f);
    raw_.assign(config.axes.size(), 0.0f);
}

void AxisValues::advance(const AxisConfig& config, const InputFrame& f) {
    // Only a different number of axes triggers this. After switching to a config with equally
    // many, call reset() to drop the old values.
    if (values_.size() != config.axes.size()) reset(config);
    // On a phone the pointer axes follow the first finger, and the desktop mouse stand-in
    // touch moves exactly with the mouse, so the first touch wins whenever there is one.
    const glm::vec2 pointer = f.touches.empty() ? f.mouse_delta : f.touches.front().delta_position;
    for (size_t i = 0; i < config.axes.size(); ++i) {
        const AxisDef& a = config.axes[i];
        const float sign = a.invert ? -1.0f : 1.0f;
        float& v = values_[i];
        float& r = raw_[i];
        switch (a.source) {
            case AxisSource::MouseX:
                // Pointer movement is already per frame, so dt plays no part. The value is
                // assigned, not accumulated, and returns to 0 when the pointer rests.
                v = r = sign * pointer.x * a.sensitivity;
                continue;
            case AxisSource::MouseY:
                v = r = sign * pointer.y * a.sensitivity;
                continue;
            case AxisSource::Wheel:
                v = r = sign * f.wheel * a.sensitivity;
                continue;
            case AxisSource::Keys:
                // Only key axes go on below; the `continue` in the other cases moves to the next
                // axis.
                break;
        }
        // Opposite keys held together cancel to 0, and the value then falls back by gravity.
        float target = (any_held(a.positive, f.keys) ? 1.0f : 0.0f) - (any_held(a.negative, f.keys) ? 1.0f : 0.0f);
        // The button overrides the keys, even a held negative one. The test for a negative index
        // must come first, as shifting by it would be undefined.
        if (a.pad_button >= 0 && (f.pad_buttons >> a.pad_button) & 1u) target = 1.0f;
        if (a.stick != StickAxis::None) {
            // Against a held key (target 1) a stick at 0.6 loses and only a full push takes over;
            // with no key held, 0.6 is used as it is. Pushes up to 0.1 are ignored even when the
            // axis has a smaller dead zone.
            const float s = std::clamp(a.stick == StickAxis::LeftX ? f.stick.x : f.stick.y, -1.0f, 1.0f);
            // A pushed stick drives the axis directly; keys take over again when it rests.
            if (std::abs(s) > std::max(a.dead, 0.1f) && std::abs(s) >= std::abs(target)) {
                // The stick value also becomes the start of the ramp: on release the smoothed
                // value falls from here by gravity, while the raw one drops to the keys' state at
                // once.
                v = sign * s;
                r = sign * s;
                continue;
            }
        }
        target *= sign;
        r = target;
        // A negative dt would make the steps below run away from their targets.
        const float dt = std::max(0.0f, f.dt);
        if (target != 0.0f) {
            // Snap drops the opposite value before the step. From -0.8 towards 1, with sensitivity
            // 3 and dt 0.1, the result is 0.3 with snap and -0.5 without.
            if (a.snap && v * target < 0.0f) v = 0.0f;
            v = move_towards(v, target, a.sensitivity * dt);
        } else {
            v = move_towards(v, 0.0f, a.gravity * dt);
        }
        // This zeroes the stored value, not just what is read, so the next frame's ramp starts
        // from 0.
        if (std::abs(v) < a.dead) v = 0.0f;
    }
}

}  // namespace engine
