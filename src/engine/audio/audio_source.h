// A sound emitter on a scene object: one clip, played, looped or stopped, plus one-shots.
//
// Playback time is kept by the source itself in real seconds (game speed does not slow
// sound; the global pause does), so is_playing() reads the same with a sound card, with the
// dummy driver and with no audio module at all, and is reproducible under --fixed-dt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    /// Name of a synthesised clip ("horn", "alarm", "beep", "success", "failure", "skid",
    /// "engine", "click", "coin", "ambient"); "" for none. [Default: ""]
    std::string clip;
    /// Loudness. [Limit: 0..1] [Default: 1]
    float volume = 1.0f;
    /// Start again at the end. [Default: false]
    bool loop = false;
    /// Play when the component is enabled. [Default: false]
    bool playOnAwake = false;
    /// 0 heard the same everywhere, 1 fully attenuated and panned by the listener's position. [Limit: 0..1] [Default:
    /// 0]
    float spatialBlend = 0.0f;
    /// Playback speed: the clip is resampled, so 2 sounds an octave higher and lasts half as
    /// long. [Limit: 0.01..3] [Default: 1]
    float pitch = 1.0f;
    /// Full loudness up to this distance from the listener. [Units: m] [Limit: > 0] [Default: 1]
    float minDistance = 1.0f;
    /// Silent beyond this distance. [Units: m] [Limit: > minDistance] [Default: 500]
    float maxDistance = 500.0f;

    void play();
    void stop();
    void play_one_shot(std::string_view clip_name, float volume_scale = 1.0f);
    void play_one_shot(AudioClip* one_shot_clip, float volume_scale = 1.0f);
    bool is_playing() const;
    // Loudness this source is heard at now: volume, attenuated by distance to the listener
    // as far as spatialBlend asks (before the master volume).
    float heard_volume() const {
        float gain = 0.0f, pan = 0.0f;
        mix_for_listener(gain, pan);
        return gain;
    }
    // Seconds into the current play.
    float time() const { return static_cast<float>(elapsed_); }

    // Bound operations (buttons, events).
    void Play() { play(); }
    void Stop() { stop(); }
    void PlayOneShot(const std::string& clip_name) { play_one_shot(clip_name); }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void update() override;

private:
    struct OneShot {
        int channel = -1;
        uint64_t token = 0;
        double remaining = 0.0;
    };
    // Loudness and pan for the listener's present position.
    void mix_for_listener(float& gain, float& pan) const;
    float safe_pitch() const;

    bool playing_ = false;
    double elapsed_ = 0.0;
    double length_ = 0.0;  // seconds of one play at the present pitch
    int channel_ = -1;
    uint64_t token_ = 0;
    std::vector<OneShot> one_shots_;
    bool warned_ = false;
};

}  // namespace engine
