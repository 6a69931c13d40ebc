// A scene handle on the game's audio mixer: option panels hold one ("volMixer": "Audio") and
// set its exposed parameters by name. There is one mixer (the sound module's master group);
// this component only gives scenes something to point at.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace engine {

class AudioMixer : public Component {
public:
    // Exposed parameters in decibels: "volume" and "MasterVolume" (the master level).
    // False for an unknown name or a value that is not finite.
    bool SetFloat(std::string_view name, float db);
    bool GetFloat(std::string_view name, float& db) const;
};

}  // namespace engine
