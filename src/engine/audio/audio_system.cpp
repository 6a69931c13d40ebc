/*
 * Wraps SDL_mixer: it opens the output, starts clips and live synthesised voices on channels, and
 * applies the pause and the master level. Settings are stored whether or not the output is open,
 * and open() passes the master level on. Each successful play gets a fresh token, recorded in
 * owners_ for its channel; halt() and set_channel() act only while that token still matches, so a
 * caller with an old channel number cannot disturb a later sound.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kMasterParams[] = {"MasterVolume", "volume"};

bool is_master_param(std::string_view name) {
    return std::find(std::begin(kMasterParams), std::end(kMasterParams), name) != std::end(kMasterParams);
}

int to_mix_volume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void set_pan(int channel, float pan) {
    // pan -1 (left) .. +1 (right); the far side is turned down, never off entirely.
    const float p = std::clamp(pan, -1.0f, 1.0f) * 0.8f;
    // At pan +1, p is 0.8, so left is 255 * 0.2 = 51 and right stays 255. At pan 0 both are 255,
    // which SDL_mixer takes as no panning.
    const auto left = static_cast<Uint8>(std::lround(255.0f * (1.0f - std::max(0.0f, p))));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (1.0f - std::max(0.0f, -p))));
    Mix_SetPanning(channel, left, right);
}

// The mixer's effect hook: the channel plays silence and the voice writes its samples over
// it, in the output's own format, before the channel's volume and panning apply.
struct VoiceHook {
    SynthVoice* voice = nullptr;
    int rate = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    float scratch[256];
};

// Runs on the audio thread with len in bytes. A 4096-byte stereo buffer of 16-bit samples has
// 4-byte frames, so it holds 1024 frames and is filled in four passes of 256 through the scratch
// buffer.
void render_voice(int, void* stream, int len, void* udata) {
    auto* hook = static_cast<VoiceHook*>(udata);
    const int bytes = SDL_AUDIO_BITSIZE(hook->format) / 8;
    const int frame_bytes = bytes * hook->channels;
    if (frame_bytes <= 0) return;
    int frames = len / frame_bytes;
    auto* out = static_cast<unsigned char*>(stream);
    while (frames > 0) {
        const int n = std::min(frames, static_cast<int>(std::size(hook->scratch)));
        hook->voice->render(hook->scratch, n, hook->rate);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < hook->channels; ++c) {
                if (SDL_AUDIO_ISFLOAT(hook->format)) {
                    std::memcpy(out, &hook->scratch[i], sizeof(float));
                } else if (bytes == 2) {
                    const auto v = static_cast<Sint16>(std::lround(hook->scratch[i] * 32000.0f));
                    std::memcpy(out, &v, sizeof(v));
                } else {
                    std::memset(out, 0, static_cast<size_t>(bytes));
                }
                out += bytes;
            }
        }
        frames -= n;
    }
}

// SDL_mixer calls this when the channel stops or is halted. It frees the hook that play_voice()
// allocated, not the voice, which belongs to the caller.
void forget_voice(int, void* udata) {
    delete static_cast<VoiceHook*>(udata);
}

}  // namespace

AudioSystem::~AudioSystem() {
    close();
}

namespace {
AudioSystem& silent_stand_in() {
    static AudioSystem stand_in;
    return stand_in;
}
}  // namespace

AudioSystem& Engine::audio() const {
    return services_.audio ? *services_.audio : silent_stand_in();
}

bool AudioSystem::try_open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        inited_audio_ = true;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
    return true;
}

bool AudioSystem::open() {
    if (open_) return true;
    bool ok = try_open();
    if (!ok) {
        log::debug(std::string("audio: no output device: ") + SDL_GetError());
        // SDL chooses its driver when the audio subsystem starts, so the subsystem has to be shut
        // down before the dummy hint can take effect on the second try.
        if (inited_audio_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            inited_audio_ = false;
        }
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = try_open();
    }
    if (!ok) {
        log::info("audio: no device, running silent");
        log::debug(std::string("audio: even the dummy driver failed: ") + SDL_GetError());
        dummy_ = true;
        return false;
    }
    open_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    dummy_ = driver && std::strcmp(driver, "dummy") == 0;
    if (dummy_) log::info("audio: no device, running silent");
    Mix_AllocateChannels(kChannels);
    owners_.assign(kChannels, 0);
    apply_master();
    if (paused_) Mix_Pause(-1);
    return true;
}

void AudioSystem::close() {
    if (open_) {
        // Halting first ends the voices' effects and frees their hooks, so nothing is reading the
        // chunks when they are freed. Pointers from clip() are dead after this block.
        Mix_HaltChannel(-1);
        clips_.clear();  // chunks go before the mixer that made them
        if (voice_chunk_) Mix_FreeChunk(voice_chunk_);
        voice_chunk_ = nullptr;
        Mix_CloseAudio();
        open_ = false;
    }
    if (inited_audio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        inited_audio_ = false;
    }
    // With no slots left owns() rejects old tokens, and as next_token_ is not reset they stay
    // rejected after a new open().
    owners_.clear();
}

void AudioSystem::set_paused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

void AudioSystem::set_master_volume(float volume) {
    if (!std::isfinite(volume)) return;
    master_volume_ = std::clamp(volume, 0.0f, 1.0f);
    apply_master();
}

bool AudioSystem::set_mixer_float(std::string_view name, float db) {
    if (!is_master_param(name)) {
        log::warning("audio: the mixer has no parameter '" + std::string(name) + "'");
        return false;
    }
    if (!std::isfinite(db)) {
        log::warning("audio: mixer parameter '" + std::string(name) + "' refused a value that is not finite");
        return false;
    }
    master_db_ = std::clamp(db, kSilentDb, kMaxDb);
    apply_master();
    return true;
}

bool AudioSystem::get_mixer_float(std::string_view name, float& db) const {
    if (!is_master_param(name)) return false;
    db = master_db_;
    return true;
}

float AudioSystem::output_gain() const {
    // -20 dB gives a factor of 0.1, so with a master volume of 0.5 the gain is 0.05. A boost can
    // make up for a low master volume, as only the product is capped at 1.
    const float level = master_db_ <= kSilentDb ? 0.0f : std::pow(10.0f, master_db_ / 20.0f);
    return std::clamp(master_volume_ * level, 0.0f, 1.0f);
}

void AudioSystem::apply_master() {
    if (open_) Mix_MasterVolume(to_mix_volume(output_gain()));
}

AudioClip* AudioSystem::clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto c = AudioClip::synth(std::string(name));
    if (!c) return nullptr;
    AudioClip* raw = c.get();
    // The map holds the clip through a pointer, so raw stays valid as more clips are added, until
    // close() clears them.
    clips_.emplace(std::string(name), std::move(c));
    return raw;
}

AudioClip* AudioSystem::clip(std::string_view name, float pitch) {
    // Rounding to hundredths limits how many copies are kept: 1.004 gives 100 steps and the plain
    // clip, 1.257 gives 126 and a key ending in "@126". A pitch that is not finite counts as 1.
    const long steps = std::isfinite(pitch) ? std::lround(std::clamp(pitch, 0.01f, 3.0f) * 100.0f) : 100;
    if (steps == 100) return clip(name);
    AudioClip* base = clip(name);
    if (!base) return nullptr;
    std::string key = std::string(name) + "@" + std::to_string(steps);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second.get();
    auto c = AudioClip::resampled(*base, static_cast<float>(steps) / 100.0f, key);
    AudioClip* raw = c.get();
    clips_.emplace(std::move(key), std::move(c));
    return raw;
}

int AudioSystem::play(AudioClip& clip, bool loop, float gain, float pan, uint64_t& token) {
    token = 0;
    if (!open_) return -1;
    Mix_Chunk* chunk = clip.chunk();
    if (!chunk) return -1;
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return -1;
    if (paused_) Mix_Pause(ch);
    token = next_token_++;
    // Replaces the token of the sound that used this channel before: if token 5 ended on channel 3
    // and token 6 starts there, halt(3, 5) does nothing.
    owners_[ch] = token;
    Mix_Volume(ch, to_mix_volume(gain));
    set_pan(ch, pan);
    return ch;
}

int AudioSystem::play_voice(SynthVoice& voice, float gain, float pan, uint64_t& token) {
    token = 0;
    if (!open_) return -1;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) return -1;
    if (!voice_chunk_) {
        // A tenth of a second of silence, looped: the voice replaces it as it plays.
        voice_carrier_.assign(
            static_cast<size_t>(freq / 10) * static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8), 0);
        // The chunk points into voice_carrier_ instead of copying it, so the vector must not
        // change while the chunk exists. At 44100 Hz, stereo, 16 bits it holds 4410 * 2 * 2 =
        // 17640 bytes.
        voice_chunk_ = Mix_QuickLoad_RAW(voice_carrier_.data(), static_cast<Uint32>(voice_carrier_.size()));
        if (!voice_chunk_) return -1;
    }
    const int ch = Mix_PlayChannel(-1, voice_chunk_, -1);
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return -1;
    auto* hook = new VoiceHook{&voice, freq, format, channels, {}};
    // Registered before the panning, so the voice is panned like any other sound.
    if (!Mix_RegisterEffect(ch, render_voice, forget_voice, hook)) {
        delete hook;
        Mix_HaltChannel(ch);
        return -1;
    }
    if (paused_) Mix_Pause(ch);
    token = next_token_++;
    owners_[ch] = token;
    Mix_Volume(ch, to_mix_volume(gain));
    set_pan(ch, pan);
    return ch;
}

// Tells whether the channel was last given to this play, not whether it still sounds: a finished
// clip keeps its token until the channel is reused.
bool AudioSystem::owns(int channel, uint64_t token) const {
    return open_ && token != 0 && channel >= 0 && channel < static_cast<int>(owners_.size()) &&
           owners_[channel] == token;
}

void AudioSystem::halt(int channel, uint64_t token) {
    if (!owns(channel, token)) return;
    Mix_HaltChannel(channel);
    owners_[channel] = 0;
}

void AudioSystem::set_channel(int channel, uint64_t token, float gain, float pan) {
    if (!owns(channel, token)) return;
    Mix_Volume(channel, to_mix_volume(gain));
    set_pan(channel, pan);
}

}  // namespace engine
