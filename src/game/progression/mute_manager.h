// The mute button: pauses or resumes every sound and keeps the choice under "MUTED" (1 muted,
// anything else not). Every MuteManager applies the saved choice when it starts, which is how
// the mute holds across scenes and runs.
#pragma once

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MuteManager : public engine::Component {
public:
    /// Whether all sound is paused; read from "MUTED" at start. [Default: false]
    bool isMuted = false;

    void start() override;
    void MutePressed();

private:
    void apply() const;
};

void register_mute_manager(engine::TypeRegistry& reg);

}  // namespace game
