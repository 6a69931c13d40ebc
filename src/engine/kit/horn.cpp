/*
 * Sounds the horn through an audio source that is looked up, or added, the first time the horn
 * goes on.
 */
#include "engine/kit/horn.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"

namespace engine::kit {

AudioSource* Horn::source() {
    if (!hornSource) {
        AudioSource* s = object().get_component<AudioSource>();
        if (!s) s = object().add_component<AudioSource>();
        hornSource = Handle<AudioSource>(s);
    }
    return hornSource.get();
}

void Horn::horn_on() {
    on_ = true;
    AudioSource* s = source();
    if (!s) return;
    // A clip already set on the source is kept.
    if (s->clip.empty()) s->clip = "horn";
    s->loop = true;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    if (!s->is_playing()) s->play();
}

void Horn::horn_off() {
    on_ = false;
    // The handle is read directly, since source() would add an audio source just to silence it.
    if (AudioSource* s = hornSource.get()) {
        if (s->is_playing()) s->stop();
    }
}

void Horn::on_disable() {
    if (on_) horn_off();
}

}  // namespace engine::kit
