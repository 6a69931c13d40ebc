#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const auto left = static_cast<Uint8>(std::lround(255.0f * (1.0f - std::max(0.0f, p))));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (1.0f - std::max(0.0f, -p))));
    Mix_SetPanning(channel, left, right);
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

AudioSystem* AudioSystem::get() {
    Engine* e = Engine::instance();
    return e ? &e->audio() : &silent_stand_in();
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
        Mix_HaltChannel(-1);
        clips_.clear();  // chunks go before the mixer that made them
        Mix_CloseAudio();
        open_ = false;
    }
    if (inited_audio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        inited_audio_ = false;
    }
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
    clips_.emplace(std::string(name), std::move(c));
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
    owners_[ch] = token;
    Mix_Volume(ch, to_mix_volume(gain));
    set_pan(ch, pan);
    return ch;
}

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
