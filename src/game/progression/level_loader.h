// The level loader of a pack scene: the scene holds every level of the pack, each under one
// root; at start only the root of the level stored under the pack's selection key is shown.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/game_state/pack.h"
#include "game/game_state/pack_levels.h"

namespace engine {
class TypeRegistry;
}

namespace game {

template <Pack P>
class LevelLoaderT : public engine::Component, public PackLevels {
public:
    /// Root object of level i at index i (0-based, the index the level select stores). [Default: empty]
    std::vector<engine::ObjectRef> Levels;

    void start() override;

    // The root shown for a stored index: below 0 shows level 0, past the end the last level
    // (what the result panel's continue stores after the last level: it is played again).
    // -1 when there are no roots.
    static int shown_index(int stored, int count);

    Pack levels_pack() const override { return P; }
    int level_count() const override { return static_cast<int>(Levels.size()); }
};

PARKADE_PACK_MEMBERS(LevelLoader, LevelLoaderT)

// Registers every member under its game name ("LevelLoader2" ... "LevelLoader").
void register_level_loaders(engine::TypeRegistry& reg);

}  // namespace game
