// A tone synthesised while it plays. The mixer asks the voice for samples as it needs them and
// the voice computes them at the frequency asked for at that moment, so a change of pitch is
// a real change of frequency: the sound neither speeds up nor ends sooner, and the phase runs
// on without a click. The game thread sets the wanted frequency and load; the audio thread
// renders, gliding towards them.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class SynthVoice {
public:
    // Wanted fundamental and load (0 idle .. 1 full throttle: a brighter, rougher tone).
    // Values that are not finite are ignored; the frequency is kept in kMinHz..kMaxHz.
    void set(float frequency_hz, float load);
    float wanted_frequency() const { return wanted_hz_.load(std::memory_order_relaxed); }
    float wanted_load() const { return wanted_load_.load(std::memory_order_relaxed); }

    // Mono samples in -1..1 at `rate` samples a second, appended to what was rendered before.
    void render(float* out, int frames, int rate);

    static constexpr float kMinHz = 10.0f;
    static constexpr float kMaxHz = 2000.0f;

private:
    std::atomic<float> wanted_hz_{30.0f};
    std::atomic<float> wanted_load_{0.0f};
    // Audio-thread state.
    float hz_ = 30.0f;
    float load_ = 0.0f;
    double phase_ = 0.0;  // cycles of the fundamental, kept in 0..2 (the half-rate rumble)
    uint32_t noise_ = 0x12345678u;
    float rough_ = 0.0f;  // low-passed noise
};

}  // namespace engine
