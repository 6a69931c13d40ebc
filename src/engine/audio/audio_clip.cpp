/*
 * Builds every named sound from arithmetic and converts clips to the format of the open mixer. A
 * table pairs each name with a function that returns mono float samples, and the lookup functions
 * all read that table. A clip keeps its float samples unchanged for its whole life; the mixer's
 * version is made on the first request for a chunk and kept until the mixer's format differs. That
 * converted buffer belongs to the clip, and the chunk only points into it, so the two must be
 * released together.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace engine {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

std::vector<float> silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * AudioClip::kSampleRate), 0.0f);
}
float t_of(size_t i) {
    return static_cast<float>(i) / AudioClip::kSampleRate;
}
float square(float phase) {
    return std::sin(phase) >= 0.0f ? 1.0f : -1.0f;
}
// Short fades at both ends so no clip starts or stops with a click.
void fade_ends(std::vector<float>& s, float seconds = 0.005f) {
    // The limit of half the length keeps the two ramps from overlapping in a very short clip. At
    // the default 0.005 seconds the ramp is 220 samples, with a gain of 0 on the very first and
    // last sample.
    const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * AudioClip::kSampleRate));
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}
// Deterministic noise (same clip on every run and platform).
struct Noise {
    uint32_t state = 0x2545F491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^23 gives 0 up to
        // just under 2, so the result lies from -1 to just under 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};
// A run of sine notes, each `note` seconds with a decaying envelope.
std::vector<float> notes(std::initializer_list<float> freqs, float note, float decay) {
    std::vector<float> s = silence(note * static_cast<float>(freqs.size()));
    const size_t per = static_cast<size_t>(note * AudioClip::kSampleRate);
    size_t k = 0;
    for (float f : freqs) {
        // Length and `per` are rounded down separately, so the second test guards against writing
        // past the end. Time restarts at 0 for each note, which restarts its decay too.
        for (size_t i = 0; i < per && k * per + i < s.size(); ++i) {
            const float t = t_of(i);
            s[k * per + i] = 0.5f * std::sin(kTwoPi * f * t) * std::exp(-decay * t);
        }
        ++k;
    }
    return s;
}

std::vector<float> horn() {  // two detuned square tones, as a car horn's pair of reeds
    auto s = silence(0.6f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = t_of(i);
        // Each square is 1 or -1, so the sum is -2, 0 or 2 and the sample is -0.36, 0 or 0.36.
        s[i] = 0.18f * (square(kTwoPi * 392.0f * t) + square(kTwoPi * 494.0f * t));
    }
    fade_ends(s, 0.01f);
    return s;
}
std::vector<float> alarm() {  // siren sweeping up and down twice a second
    auto s = silence(1.0f);
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = t_of(i);
        const float f = 900.0f + 300.0f * std::sin(kTwoPi * 2.0f * t);
        // The frequency moves between 600 and 1200 Hz, so the phase is summed step by step.
        // Multiplying the current frequency by the total time would bend the pitch far beyond that
        // range.
        phase += kTwoPi * f / AudioClip::kSampleRate;
        s[i] = 0.35f * square(phase);
    }
    fade_ends(s);
    return s;
}
std::vector<float> beep() {
    auto s = silence(0.12f);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(kTwoPi * 1000.0f * t_of(i));
    fade_ends(s);
    return s;
}
std::vector<float> success() {  // rising major arpeggio
    auto s = notes({523.25f, 659.25f, 783.99f, 1046.5f}, 0.15f, 6.0f);
    fade_ends(s);
    return s;
}
std::vector<float> failure() {  // falling minor steps
    auto s = notes({392.0f, 349.23f, 311.13f, 261.63f}, 0.2f, 4.0f);
    fade_ends(s);
    return s;
}
std::vector<float> skid() {  // band-limited noise with a squeal; loops cleanly
    auto s = silence(0.5f);
    Noise n;
    float low = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // A simple low-pass filter: `low` moves a quarter of the way to each new noise value,
        // which softens the fastest changes.
        low += 0.25f * (n.next() - low);
        s[i] = 0.4f * low + 0.12f * std::sin(kTwoPi * 1400.0f * t_of(i));
    }
    fade_ends(s, 0.002f);
    return s;
}
std::vector<float> engine_hum() {  // low sawtooth rumble, whole cycles so it loops without a seam
    auto s = silence(1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = t_of(i);
        // The bracket is the distance to the nearest whole cycle, from -0.5 to 0.5, doubled to
        // fill -1 to 1. At 0.75 of a cycle it is 0.75 - 1 = -0.25, giving -0.5. One second holds
        // 60 cycles of this and 120 of the sine, so no fade is applied at the ends.
        const float saw = 2.0f * (t * 60.0f - std::floor(t * 60.0f + 0.5f));
        s[i] = 0.3f * saw + 0.15f * std::sin(kTwoPi * 120.0f * t);
    }
    return s;
}
std::vector<float> click() {
    auto s = silence(0.03f);
    Noise n;
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.6f * n.next() * std::exp(-200.0f * t_of(i));
    return s;
}
std::vector<float> coin() {  // the classic two-note pickup
    auto s = silence(0.3f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = t_of(i);
        const float f = t < 0.08f ? 987.77f : 1318.51f;
        s[i] = 0.4f * square(kTwoPi * f * t) * std::exp(-6.0f * t);
    }
    fade_ends(s);
    return s;
}

std::vector<float> ambient() {  // soft wind and distant traffic: slow-swelling filtered noise; loops cleanly
    auto s = silence(4.0f);
    Noise n;
    float low = 0.0f, lower = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // Two filters in a row, the second fed by the first, leave mostly slow movement. That also
        // makes the signal small, hence the gain of 1.6 below.
        low += 0.02f * (n.next() - low);
        lower += 0.05f * (low - lower);
        const float swell = 0.6f + 0.4f * std::sin(kTwoPi * 0.25f * t_of(i));  // one swell per loop
        s[i] = 1.6f * lower * swell;
    }
    fade_ends(s, 0.05f);
    return s;
}

struct SynthEntry {
    std::string_view name;
    std::vector<float> (*make)();
};
// The one list of names: synth, synth_names and is_synth_name all read it, so a new sound needs
// its function and a row here.
constexpr SynthEntry kSynths[] = {
    {"horn", horn}, {"alarm", alarm},       {"beep", beep},   {"success", success}, {"failure", failure},
    {"skid", skid}, {"engine", engine_hum}, {"click", click}, {"coin", coin},       {"ambient", ambient},
};

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {}

AudioClip::~AudioClip() {
    free_chunk();
}

// Reads the source at steps of `pitch` samples and blends the two neighbours. A pitch that is not
// finite counts as 1, and others are clamped to 0.01 to 3. An empty source gives an empty clip.
std::unique_ptr<AudioClip> AudioClip::resampled(const AudioClip& source, float pitch, std::string name) {
    const std::vector<float>& in = source.samples_;
    const double step = std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 0.01, 3.0) : 1.0;
    std::vector<float> out;
    if (!in.empty()) {
        // Counts the steps that fit between the first and last sample, plus the first. Five
        // samples at pitch 2 give floor(4 / 2) + 1 = 3, read at 0, 2 and 4; at pitch 0.5 they give
        // 9.
        const auto n = static_cast<size_t>(std::max(1.0, std::floor(static_cast<double>(in.size() - 1) / step) + 1.0));
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double at = static_cast<double>(i) * step;
            const auto k = static_cast<size_t>(at);
            const float f = static_cast<float>(at - static_cast<double>(k));
            const float a = in[std::min(k, in.size() - 1)];
            // On the last sample there is no right neighbour, so the clamp uses that sample twice.
            const float b = in[std::min(k + 1, in.size() - 1)];
            out[i] = a + (b - a) * f;
        }
    }
    return std::make_unique<AudioClip>(std::move(name), std::move(out));
}

std::unique_ptr<AudioClip> AudioClip::synth(std::string name) {
    for (const SynthEntry& e : kSynths) {
        if (e.name == name) return std::make_unique<AudioClip>(std::move(name), e.make());
    }
    return nullptr;
}

const std::vector<std::string_view>& AudioClip::synth_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const SynthEntry& e : kSynths) v.push_back(e.name);
        return v;
    }();
    return names;
}

bool AudioClip::is_synth_name(std::string_view name) {
    return std::any_of(std::begin(kSynths), std::end(kSynths), [&](const SynthEntry& e) { return e.name == name; });
}

void AudioClip::free_chunk() {
    // The chunk must go before converted_ is cleared, since it points into that memory.
    if (chunk_) Mix_FreeChunk(chunk_);  // the sample buffer is ours (converted_), not the chunk's
    chunk_ = nullptr;
    converted_.clear();
}

// The clip keeps ownership of the result. A later call made after the mixer's format has changed
// frees the old chunk, so callers should ask again instead of storing the pointer.
Mix_Chunk* AudioClip::chunk() {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) return nullptr;
    // The cached chunk is good only for the exact rate, format and channel count it was converted
    // to.
    if (chunk_ && freq == chunk_freq_ && format == chunk_format_ && channels == chunk_channels_) return chunk_;
    free_chunk();
    if (samples_.empty()) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, kSampleRate, format, static_cast<Uint8>(channels), freq) < 0) {
        return nullptr;
    }
    const size_t bytes = samples_.size() * sizeof(float);
    // SDL converts in place, and the data may grow on the way, so the buffer is sized by len_mult.
    // For example, a multiplier of 4 on 1000 bytes needs 4000.
    converted_.assign(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)), 0);
    std::memcpy(converted_.data(), samples_.data(), bytes);
    cvt.buf = converted_.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        converted_.clear();
        return nullptr;
    }
    // len_cvt is the size after conversion; when none was needed, the original byte count applies.
    const auto len = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    chunk_ = Mix_QuickLoad_RAW(converted_.data(), len);
    if (!chunk_) {
        converted_.clear();
        return nullptr;
    }
    // Recorded only after success, so a failed conversion leaves no chunk and the next call tries
    // again.
    chunk_freq_ = freq;
    chunk_format_ = format;
    chunk_channels_ = channels;
    return chunk_;
}

}  // namespace engine
