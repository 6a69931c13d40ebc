/*
 * Renders blocks from a SynthVoice and measures them for pitch, smoothness and limits. The voice
 * keeps its state between renders and glides towards the values last set, so the tests render a
 * stretch first and measure what follows.
 */
#include "engine/audio/synth_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Strength of one frequency in a block of samples (Goertzel).
float strength(const std::vector<float>& s, float hz) {
    const double w = 2.0 * 3.141592653589793 * hz / kRate;
    const double k = 2.0 * std::cos(w);
    double a = 0.0, b = 0.0;
    for (float x : s) {
        // A resonator tuned to hz: a and b hold its last two outputs, and energy at that frequency
        // builds up in them.
        const double c = x + k * a - b;
        b = a;
        a = c;
    }
    // Dividing by the sample count makes blocks of different lengths comparable.
    return static_cast<float>(std::sqrt(a * a + b * b - k * a * b) / static_cast<double>(s.size()));
}

std::vector<float> render(engine::SynthVoice& v, float seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    v.render(out.data(), static_cast<int>(out.size()), kRate);
    return out;
}

TEST(SynthVoice, SoundsAtTheFrequencyAskedForForAsLongAsItIsRendered) {
    for (float hz : {40.0f, 90.0f, 220.0f}) {
        SCOPED_TRACE(hz);
        engine::SynthVoice v;
        v.set(hz, 0.3f);
        // The result is dropped on purpose; measuring it would include the slide from the starting
        // pitch.
        render(v, 0.2f);  // glide in
        const std::vector<float> s = render(v, 0.5f);
        ASSERT_EQ(s.size(), static_cast<size_t>(kRate / 2));  // same length at any pitch
        const float at = strength(s, hz);
        // The fundamental stands out against neighbours that are not its harmonics.
        for (float other : {hz * 0.8f, hz * 1.25f, hz * 1.4f}) EXPECT_GT(at, 5.0f * strength(s, other)) << other;
    }
}

TEST(SynthVoice, AJumpInPitchGlidesWithoutAClick) {
    engine::SynthVoice v;
    v.set(30.0f, 0.0f);
    std::vector<float> s = render(v, 0.2f);
    v.set(400.0f, 1.0f);
    const std::vector<float> after = render(v, 0.3f);
    // Joined into one signal so that the step across the change of pitch is measured too.
    s.insert(s.end(), after.begin(), after.end());
    float biggest_step = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) biggest_step = std::max(biggest_step, std::abs(s[i] - s[i - 1]));
    EXPECT_LT(biggest_step, 0.25f);
    for (float x : s) ASSERT_LE(std::abs(x), 1.0f);
    // After the glide it sounds at the new pitch.
    const std::vector<float> tail(after.end() - kRate / 10, after.end());
    EXPECT_GT(strength(tail, 400.0f), 5.0f * strength(tail, 300.0f));
}

TEST(SynthVoice, RefusesValuesThatAreNotFiniteAndKeepsTheAudibleRange) {
    engine::SynthVoice v;
    v.set(120.0f, 0.5f);
    // Neither value is finite, so both earlier ones must stay.
    v.set(std::nanf(""), INFINITY);
    EXPECT_FLOAT_EQ(v.wanted_frequency(), 120.0f);
    EXPECT_FLOAT_EQ(v.wanted_load(), 0.5f);
    // Finite values out of range are clamped instead: the pitch to kMaxHz, the load to 0.
    v.set(1e6f, -3.0f);
    EXPECT_FLOAT_EQ(v.wanted_frequency(), engine::SynthVoice::kMaxHz);
    EXPECT_FLOAT_EQ(v.wanted_load(), 0.0f);
}

}  // namespace
