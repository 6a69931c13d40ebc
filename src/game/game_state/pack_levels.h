// The levels a pack scene holds, as its level loader knows them. The result panel asks it
// whether the level being played is the pack's last; neither knows the other's classes.
#pragma once

#include "game/game_state/pack.h"

namespace game {

class PackLevels {
public:
    virtual Pack levels_pack() const = 0;
    // Number of levels of the pack in this scene (0 when it holds none).
    virtual int level_count() const = 0;

protected:
    ~PackLevels() = default;
};

}  // namespace game
