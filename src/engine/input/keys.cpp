/*
 * Translates keys and controller buttons to and from their text names. Each enum has a table
 * indexed by its numeric value: naming is a bounds-checked lookup, and parsing is a linear,
 * case-sensitive search whose index becomes the enum value.
 */
#include "engine/input/keys.h"

#include <array>
#include <iterator>

namespace engine {
namespace {

// Entries must follow the order of Key: "0" sits at index 27, the value of Key::Num0, after the
// empty None entry and 26 letters.
constexpr std::string_view kKeyNames[] = {
    "",          "A",     "B",         "C",          "D",        "E",         "F",       "G",        "H",     "I",
    "J",         "K",     "L",         "M",          "N",        "O",         "P",       "Q",        "R",     "S",
    "T",         "U",     "V",         "W",          "X",        "Y",         "Z",       "0",        "1",     "2",
    "3",         "4",     "5",         "6",          "7",        "8",         "9",       "Escape",   "Space", "Return",
    "Backspace", "Tab",   "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "Up",    "Down",
    "Left",      "Right", "F1",        "F2",         "F3",       "F4",        "F5",      "F6",       "F7",    "F8",
    "F9",        "F10",   "F11",       "F12",
};
// Catches a missing or extra name, but not two swapped ones.
static_assert(std::size(kKeyNames) == kKeyCount);

constexpr std::string_view kPadButtonNames[] = {
    "A",      "B",        "X",        "Y",        "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kPadButtonNames) == kPadButtonCount);

}  // namespace

std::string_view key_name(Key k) {
    const auto i = static_cast<size_t>(k);
    return i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

std::optional<Key> key_from_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Starts at 1 so that Key::None is never a result.
    for (size_t i = 1; i < kKeyCount; ++i) {
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::string_view pad_button_name(PadButton b) {
    const auto i = static_cast<size_t>(b);
    return i < kPadButtonCount ? kPadButtonNames[i] : std::string_view{};
}

std::optional<PadButton> pad_button_from_name(std::string_view name) {
    // Starts at 0 because PadButton has no None; index 0 is button A.
    for (size_t i = 0; i < kPadButtonCount; ++i) {
        if (kPadButtonNames[i] == name) return static_cast<PadButton>(i);
    }
    return std::nullopt;
}

}  // namespace engine
