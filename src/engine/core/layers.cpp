/*
 * Maps layer numbers to names and back through one table, built on first use. Layers without a
 * preset name hold an empty string until set_name fills them. Renames show up in later lookups in
 * both directions.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine::layers {
namespace {
std::array<std::string, kCount>& table() {
    static std::array<std::string, kCount> t = [] {
        std::array<std::string, kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Player";
        n[9] = "AutonomousVehicle";
        n[10] = "Obstacle";
        n[11] = "Road";
        n[12] = "Trigger";
        n[13] = "Pedestrian";
        n[14] = "Mirror";
        return n;
    }();
    return t;
}
}  // namespace

int from_name(std::string_view name) {
    const auto& t = table();
    for (int i = 0; i < kCount; ++i) {
        // Unnamed entries are skipped, so looking up an empty name gives -1 and not 3, the first
        // gap.
        if (!t[i].empty() && t[i] == name) return i;
    }
    return -1;
}

const std::string& name_of(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return table()[layer];
}

void set_name(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) table()[layer] = std::move(name);
}

}  // namespace engine::layers
