/*
 * Registers the audio components by name, so that the registry can create them, set their fields
 * and call their operations. Only AudioSource has fields: its clip name goes through a checking
 * reader, while the others bind directly to members. AudioSource also clamps volume, pitch and
 * spatialBlend when it uses them, which covers values assigned from code.
 */
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {

// Each range, minimum or unit applies to the field named just before it, so a new field must not
// be inserted between them.
void register_audio_types(TypeRegistry& reg) {
    reg.add<AudioMixer>("AudioMixer");
    reg.add<AudioSource>("AudioSource")
        .field_custom("clip", "string",
                      [](AudioSource& s, const nlohmann::json& j, RefResolver&, std::string& err) {
                          if (!j.is_string()) {
                              err = "expected a clip name, got " + std::string(j.type_name());
                              return false;
                          }
                          const std::string name = j.get<std::string>();
                          // An empty name is accepted because play() takes it as no clip. Any
                          // other must be known, so a misspelling is reported when the field is
                          // set, with s.clip left unchanged.
                          if (!name.empty() && !AudioClip::is_synth_name(name)) {
                              std::string known;
                              for (std::string_view n : AudioClip::synth_names()) {
                                  known += known.empty() ? "" : ", ";
                                  known += n;
                              }
                              err = "unknown clip '" + name + "' (clips: " + known + ")";
                              return false;
                          }
                          s.clip = name;
                          return true;
                      })
        .reads([](const AudioSource& s) { return nlohmann::json(s.clip); })
        .field("volume", &AudioSource::volume)
        .range(0, 1)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .range(0, 1)
        .field("pitch", &AudioSource::pitch)
        .range(0.01, 3)
        .field("minDistance", &AudioSource::minDistance)
        .at_least(0)
        .unit("m")
        .field("maxDistance", &AudioSource::maxDistance)
        .at_least(0)
        .unit("m")
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("PlayOneShot", &AudioSource::PlayOneShot);
    reg.add<AudioListener>("AudioListener");
}

}  // namespace engine
