// The sound module: the SDL_mixer output, the global pause, the master mixer volume and the
// cache of synthesised clips.
//
// With no audio device (CI, servers) it falls back to SDL's "dummy" driver, logs
// "audio: no device, running silent" once and carries on. engine().audio() is never missing:
// with no module in the running engine it returns a silent stand-in that still keeps the
// pause flag, the mixer values and the clip lengths, so game logic behaves the same.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth_voice.h"
#include "engine/core/engine.h"

struct Mix_Chunk;

namespace engine {

class AudioSystem : public EngineModule {
public:
    static constexpr int kChannels = 32;
    // Mixer levels at or below this are silence. [Units: dB]
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    AudioSystem() = default;
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void attach(Services& s) override { s.audio = this; }

    // Opens the output at 44100 Hz (falling back to the dummy driver). False only when not
    // even the dummy driver opens; sources then keep time logically.
    bool open();
    void close();
    bool is_open() const { return open_; }
    // True when nothing is heard: no mixer, or the dummy driver.
    bool silent() const { return !open_ || dummy_; }

    // Pause of every sound, the whole game's mute ("MUTED"). Sounds started while paused
    // wait paused too.
    void set_paused(bool paused);
    bool paused() const { return paused_; }

    // Linear master volume. [Limit: 0..1] [Default: 1]
    void set_master_volume(float volume);
    float master_volume() const { return master_volume_; }

    // Exposed mixer parameters, in decibels: "MasterVolume" and its alias "volume" (the
    // settings panel's name) set the master group level. [Limit: -80..20 dB; 0 is unchanged,
    // -80 silence; gain above 0 dB is capped at full scale] False for an unknown name or a
    // value that is not finite.
    bool set_mixer_float(std::string_view name, float db);
    bool get_mixer_float(std::string_view name, float& db) const;

    // Overall linear gain applied to every channel (master volume × mixer level).
    float output_gain() const;

    // The synthesised clip of that name, made on first use; nullptr for an unknown name.
    AudioClip* clip(std::string_view name);
    // The same clip resampled to play at `pitch` (in steps of 1/100, made on first use and
    // kept); the clip itself at pitch 1.
    AudioClip* clip(std::string_view name, float pitch);

    // Channel playback for AudioSource. play() returns the channel, or -1 when nothing is
    // heard (silent, no free channel); `token` identifies this play on that channel.
    int play(AudioClip& clip, bool loop, float gain, float pan, uint64_t& token);
    // A synthesised voice on a channel of its own, rendered by the mixer as it plays; -1 when
    // nothing is heard. The voice must outlive the play: halt() it before it goes.
    int play_voice(SynthVoice& voice, float gain, float pan, uint64_t& token);
    bool owns(int channel, uint64_t token) const;
    void halt(int channel, uint64_t token);
    void set_channel(int channel, uint64_t token, float gain, float pan);

private:
    void apply_master();
    bool try_open();

    bool open_ = false;
    bool dummy_ = false;
    bool inited_audio_ = false;
    bool paused_ = false;
    float master_volume_ = 1.0f;
    float master_db_ = 0.0f;
    uint64_t next_token_ = 1;
    std::vector<uint64_t> owners_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    std::vector<unsigned char> voice_carrier_;  // silence the mixer loops under a voice
    Mix_Chunk* voice_chunk_ = nullptr;
};

}  // namespace engine
