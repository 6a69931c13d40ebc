// The start cover: shown for the first 4 s of game time of a scene, then hidden. It runs on
// game time, so a paused game keeps it up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class baslangicsaniye : public engine::Component {
public:
    /// The start cover. [Default: none]
    engine::ObjectRef baslangic;

    // How long the cover stays up. [Units: game s]
    static constexpr double kCoverSeconds = 4.0;

    void start() override;

private:
    engine::Routine show_cover();
};

void register_start_cover(engine::TypeRegistry& reg);

}  // namespace game
