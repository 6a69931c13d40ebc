#include "engine/audio/synth_voice.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// How fast the voice glides to a new frequency or load: a fraction per second (about 30 ms
// to get most of the way), quick enough to follow the engine, slow enough never to click.
constexpr float kGlidePerSecond = 35.0f;

}  // namespace

void SynthVoice::set(float frequency_hz, float load) {
    if (std::isfinite(frequency_hz)) {
        wanted_hz_.store(std::clamp(frequency_hz, kMinHz, kMaxHz), std::memory_order_relaxed);
    }
    if (std::isfinite(load)) wanted_load_.store(std::clamp(load, 0.0f, 1.0f), std::memory_order_relaxed);
}

void SynthVoice::render(float* out, int frames, int rate) {
    if (!out || frames <= 0 || rate <= 0) return;
    const float want_hz = wanted_hz_.load(std::memory_order_relaxed);
    const float want_load = wanted_load_.load(std::memory_order_relaxed);
    const float glide = std::min(1.0f, kGlidePerSecond / static_cast<float>(rate));
    for (int i = 0; i < frames; ++i) {
        hz_ += (want_hz - hz_) * glide;
        load_ += (want_load - load_) * glide;
        phase_ += static_cast<double>(hz_) / rate;
        if (phase_ >= 2.0) phase_ -= 2.0;
        const double p = phase_ * kTwoPi;
        // An engine's firing pulses: the fundamental and its harmonics, a rumble an octave
        // below (every other cylinder), and under load more upper harmonics and roughness.
        float s = 0.55f * static_cast<float>(std::sin(p)) + 0.30f * static_cast<float>(std::sin(2.0 * p + 0.4)) +
                  (0.08f + 0.22f * load_) * static_cast<float>(std::sin(3.0 * p + 1.1)) +
                  (0.03f + 0.12f * load_) * static_cast<float>(std::sin(4.0 * p + 2.0)) +
                  0.22f * static_cast<float>(std::sin(0.5 * p));
        noise_ = noise_ * 1664525u + 1013904223u;
        const float white = static_cast<float>(noise_ >> 8) / 8388608.0f - 1.0f;
        rough_ += (white - rough_) * 0.1f;
        s *= 1.0f + (0.15f + 0.35f * load_) * rough_;
        out[i] = std::clamp(s * 0.7f, -1.0f, 1.0f);
    }
}

}  // namespace engine
