/*
 * Times each sound with the source's own clock and treats the mixer channel as an optional output.
 * Starting a clip fetches it from the audio system, records its length, then asks for a channel;
 * update() advances the clock, ends the play once that length is reached and refreshes gain and
 * pan. A channel number is kept with a token, so a source whose channel has since gone to another
 * sound cannot halt or alter that one.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

float AudioSource::safe_pitch() const {
    return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 3.0f) : 1.0f;
}

void AudioSource::mix_for_listener(float& gain, float& pan) const {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    gain = v;
    pan = 0.0f;
    const float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    AudioListener* listener = AudioListener::current();
    if (blend <= 0.0f || !listener) return;
    const glm::vec3 to_source = transform().position() - listener->transform().position();
    const float d = glm::length(to_source);
    // The floor keeps near above zero, so near / d cannot divide by zero; a minDistance that is
    // NaN also ends up at the floor.
    const float near = std::max(1e-3f, minDistance);
    const float far = std::max(near, maxDistance);
    // The usual inverse-distance roll-off: half as loud at twice the near distance.
    float atten = d <= near ? 1.0f : near / d;
    if (d >= far) atten = 0.0f;
    // With volume 0.8, spatialBlend 0.5, minDistance 1 and the source 4 m away, atten is 0.25 and
    // gain is 0.8 * (0.5 + 0.125) = 0.5.
    gain = v * ((1.0f - blend) + blend * atten);
    // At the listener's own position there is no direction to normalise, so pan stays centred.
    if (d > 1e-4f) pan = blend * listener->transform().inverse_transform_direction(to_source / d).x;
}

void AudioSource::play() {
    AudioSystem* sys = &engine().audio();
    if (playing_) sys->halt(channel_, token_);  // play restarts from the beginning
    playing_ = false;
    channel_ = -1;
    token_ = 0;
    if (clip.empty()) return;
    // A pitch other than 1 plays the clip resampled: higher and shorter, or lower and longer.
    AudioClip* c = sys->clip(clip, safe_pitch());
    if (!c) {
        if (!warned_) log::warning("audio: '" + object().name() + "' has no clip named '" + clip + "'");
        warned_ = true;
        return;
    }
    // Set whether or not a channel is then found: with channel -1 the clock still runs to the
    // clip's length.
    playing_ = true;
    elapsed_ = 0.0;
    length_ = c->length();
    float gain = 0.0f, pan = 0.0f;
    mix_for_listener(gain, pan);
    channel_ = sys->play(*c, loop, gain, pan, token_);
}

void AudioSource::stop() {
    AudioSystem* sys = &engine().audio();
    sys->halt(channel_, token_);
    for (const OneShot& s : one_shots_) sys->halt(s.channel, s.token);
    one_shots_.clear();
    playing_ = false;
    channel_ = -1;
    token_ = 0;
    elapsed_ = 0.0;
}

void AudioSource::play_one_shot(std::string_view clip_name, float volume_scale) {
    AudioClip* c = engine().audio().clip(clip_name, safe_pitch());
    if (!c) {
        log::warning("audio: no clip named '" + std::string(clip_name) + "'");
        return;
    }
    play_one_shot(c, volume_scale);
}

void AudioSource::play_one_shot(AudioClip* one_shot_clip, float volume_scale) {
    if (!one_shot_clip) return;
    float gain = 0.0f, pan = 0.0f;
    mix_for_listener(gain, pan);
    if (std::isfinite(volume_scale)) gain *= std::max(0.0f, volume_scale);
    OneShot s;
    s.remaining = one_shot_clip->length();  // a clip is played as given (named clips come resampled)
    s.channel = engine().audio().play(*one_shot_clip, false, gain, pan, s.token);
    one_shots_.push_back(s);
}

bool AudioSource::is_playing() const {
    return playing_;
}

void AudioSource::on_enable() {
    if (playOnAwake) play();
}

void AudioSource::on_disable() {
    stop();
}
void AudioSource::on_destroy() {
    stop();
}

void AudioSource::update() {
    AudioSystem* sys = &engine().audio();
    if (sys->paused()) return;  // the global pause freezes every play where it is
    const double dt = engine().time().unscaled_delta_time;
    if (playing_) {
        elapsed_ += dt;
        // With a 2 s loop, 2.5 s wraps to 0.5 s. A looped clip of zero length takes the other
        // branch and ends.
        if (loop && length_ > 0.0) {
            elapsed_ = std::fmod(elapsed_, length_);
        } else if (elapsed_ >= length_) {
            sys->halt(channel_, token_);
            playing_ = false;
            channel_ = -1;
            token_ = 0;
        }
    }
    if (!one_shots_.empty()) {
        // Expired one-shots are only dropped, not halted: they were started without looping, so
        // their channels finish by themselves.
        std::erase_if(one_shots_, [&](OneShot& s) {
            s.remaining -= dt;
            return s.remaining <= 0.0;
        });
    }
    if ((playing_ || !one_shots_.empty()) && !sys->silent()) {
        float gain = 0.0f, pan = 0.0f;
        mix_for_listener(gain, pan);
        sys->set_channel(channel_, token_, gain, pan);
    }
}

}  // namespace engine
