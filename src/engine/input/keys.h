// Names of keys and game-controller buttons as content files and replay files spell them.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/input/input.h"

namespace engine {

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
using KeySet = std::bitset<kKeyCount>;

// "A".."Z", "0".."9", "Escape", "Space", "Return", ..., "F12"; "" for Key::None and out of range.
std::string_view key_name(Key k);
std::optional<Key> key_from_name(std::string_view name);

// Game-controller buttons the game can bind (SDL's standard controller layout).
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
inline constexpr size_t kPadButtonCount = static_cast<size_t>(PadButton::Count);
inline constexpr uint32_t pad_bit(PadButton b) {
    return 1u << static_cast<unsigned>(b);
}

std::string_view pad_button_name(PadButton b);
std::optional<PadButton> pad_button_from_name(std::string_view name);

}  // namespace engine
