// Named layers (0..31) of scene objects: physics collision groups and camera culling masks.
#pragma once

#include <string>
#include <string_view>

namespace engine::layers {

constexpr int kCount = 32;
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;  // skipped by ray casts with the default mask
constexpr int kUI = 5;

// -1 when the name is unknown.
int from_name(std::string_view name);
const std::string& name_of(int layer);
void set_name(int layer, std::string name);
// Mask with every layer set except "Ignore Raycast".
constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
inline constexpr unsigned bit(int layer) {
    return 1u << static_cast<unsigned>(layer);
}

}  // namespace engine::layers
