/*
 * Both calls go straight to the engine's audio system; the component stores no level of its own.
 */
#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_system.h"

namespace engine {

bool AudioMixer::SetFloat(std::string_view name, float db) {
    return engine().audio().set_mixer_float(name, db);
}

bool AudioMixer::GetFloat(std::string_view name, float& db) const {
    return engine().audio().get_mixer_float(name, db);
}

}  // namespace engine
