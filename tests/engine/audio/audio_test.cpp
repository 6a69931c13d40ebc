/*
 * Checks how long sounds last, how loud they are heard and which clip names are accepted. The
 * parameterised fixture runs its source tests twice, with an opened AudioSystem added to the
 * engine and without it, and in both cases engine frames of 0.02 s move the clock. The plain tests
 * after it work on values instead: distance fading, mixer decibels turned into gain, synthesised
 * and resampled samples, and the setter through which scene data names a clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Engine;
using engine::EngineOptions;

// Sources behave the same with the mixer running on the dummy driver and with no audio
// module at all (the stand-in keeps time logically).
class AudioSourceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The driver must be chosen before the system opens, since SDL reads this variable when
        // its audio starts; the 1 replaces a value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (GetParam()) {
            engine::log::Capture capture;
            ASSERT_TRUE(audio.open());
            EXPECT_TRUE(capture.contains("audio: no device, running silent"));
            EXPECT_TRUE(audio.silent());
            eng.add_module(&audio);
        }
        eng.audio().set_paused(false);
        source = eng.create_object("Speaker")->add_component<AudioSource>();
        source->clip = "beep";  // 0.12 s
    }
    void TearDown() override {
        eng.audio().set_paused(false);
        // Runs for both parameters, so it must also be harmless when the module was not added.
        eng.remove_module(&audio);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.run_frame();
    }
    // Declared before the engine, which holds a pointer to it: members are destroyed in reverse
    // order, so the engine goes first.
    AudioSystem audio;
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    AudioSource* source = nullptr;
};

TEST_P(AudioSourceTest, PlayLastsTheClipAndStopEndsItAtOnce) {
    EXPECT_FALSE(source->is_playing());
    source->play();
    EXPECT_TRUE(source->is_playing());
    frames(5);  // 0.10 s of 0.12
    EXPECT_TRUE(source->is_playing());
    // Seven frames make 0.14 s, past the clip's 0.12 s.
    frames(2);
    EXPECT_FALSE(source->is_playing());

    source->loop = true;
    source->play();
    // 0.6 s is five lengths of the beep, so only looping can keep it playing.
    frames(30);
    EXPECT_TRUE(source->is_playing());
    source->stop();
    EXPECT_FALSE(source->is_playing());
}

TEST_P(AudioSourceTest, GlobalPauseFreezesPlaysUntilResumed) {
    source->play();
    frames(2);
    eng.audio().set_paused(true);
    EXPECT_TRUE(eng.audio().paused());
    // 0.4 s of paused frames would outlast the clip if its time still ran. It resumes at 0.04 s
    // with 0.08 s left, which is four frames, so the five further down finish it.
    frames(20);
    EXPECT_TRUE(source->is_playing()) << "a paused sound keeps its place";
    EXPECT_NEAR(source->time(), 0.04f, 1e-5f);
    eng.audio().set_paused(false);
    frames(5);
    EXPECT_FALSE(source->is_playing());
}

TEST_P(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    engine::SceneObject* o = eng.create_object("Ambient");
    // Hidden first, so that the fields are filled in before the component wakes; on a visible
    // object it would wake inside add_component, before playOnAwake was set.
    o->set_active(false);
    auto* ambient = o->add_component<AudioSource>();
    ambient->clip = "engine";
    ambient->loop = true;
    ambient->playOnAwake = true;
    EXPECT_FALSE(ambient->is_playing());
    o->set_active(true);
    EXPECT_TRUE(ambient->is_playing());
    o->set_active(false);
    EXPECT_FALSE(ambient->is_playing());
}

TEST_P(AudioSourceTest, UnknownClipPlaysNothingAndOneShotsLeaveIsPlayingAlone) {
    engine::log::Capture capture;
    capture.silence(true);
    source->clip = "trumpet";
    source->play();
    EXPECT_FALSE(source->is_playing());
    EXPECT_TRUE(capture.contains("no clip named 'trumpet'"));
    source->play_one_shot("coin");
    // The cast picks the overload that takes a clip pointer; a null clip must be tolerated.
    source->play_one_shot(static_cast<AudioClip*>(nullptr));
    EXPECT_FALSE(source->is_playing());
    frames(3);
}

INSTANTIATE_TEST_SUITE_P(DummyDriverAndNoModule, AudioSourceTest, ::testing::Bool(),
                         [](const auto& suite_param) { return suite_param.param ? "DummyDriver" : "NoAudioModule"; });

TEST(AudioSpatial, SpatialSourcesFadeWithDistanceFromTheListener) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    eng.create_object("Ears")->add_component<engine::AudioListener>();
    auto* s = eng.create_object("Siren")->add_component<AudioSource>();
    s->volume = 0.8f;
    struct Case {
        // The expected value is volume * (1 - blend + blend * fade), where fade is 1 up to the
        // near distance. For blend 0.5 at distance 4 the fade is 1/4, so 0.8 * (0.5 + 0.125) =
        // 0.5.
        float blend, distance, heard;
    };
    const Case cases[] = {
        {0.0f, 100.0f, 0.8f},  // a 2D sound ignores distance
        {1.0f, 0.5f, 0.8f},    // inside the near distance: full
        {1.0f, 4.0f, 0.2f},    // 1/4 at four times the near distance
        {0.5f, 4.0f, 0.5f},    // half 2D, half attenuated
        {1.0f, 600.0f, 0.0f},  // beyond the far distance
    };
    for (const Case& c : cases) {
        s->spatialBlend = c.blend;
        s->transform().set_position({c.distance, 0, 0});
        EXPECT_NEAR(s->heard_volume(), c.heard, 1e-5f) << c.blend << " at " << c.distance;
    }
}

TEST(AudioMixer, MasterLevelIsSetByNameInDecibels) {
    AudioSystem audio;  // not opened: the values still hold
    float db = 1.0f;
    ASSERT_TRUE(audio.get_mixer_float("MasterVolume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_FLOAT_EQ(audio.output_gain(), 1.0f);

    struct Case {
        const char* name;
        float db;
        bool accepted;
        // Gain follows 10^(dB / 20), capped at 1: -6.0206 dB gives 0.5, while 6 dB would give
        // about 2 and is held at 1.
        float gain;
    };
    engine::log::Capture capture;
    capture.silence(true);
    const Case cases[] = {
        {"MasterVolume", -6.0206f, true, 0.5f},
        {"volume", -80.0f, true, 0.0f},  // the settings panel's name for the same level
        {"volume", -500.0f, true, 0.0f},
        {"MasterVolume", 6.0f, true, 1.0f},  // no boost past full scale
        {"MasterVolume", NAN, false, 1.0f},
        {"Reverb", -3.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        // Back to full level before each case, so a refused call must show the untouched gain of 1
        // and not the result of the case before.
        audio.set_mixer_float("MasterVolume", 0.0f);
        EXPECT_EQ(audio.set_mixer_float(c.name, c.db), c.accepted) << c.name << " " << c.db;
        EXPECT_NEAR(audio.output_gain(), c.gain, 1e-4f) << c.name << " " << c.db;
    }
    EXPECT_FALSE(audio.get_mixer_float("Reverb", db));
    audio.set_mixer_float("volume", 0.0f);
    // This level is linear, not decibels; with the mixer back at 0 dB the output gain equals it.
    audio.set_master_volume(0.25f);
    EXPECT_FLOAT_EQ(audio.output_gain(), 0.25f);
}

TEST(AudioClips, EveryGameSoundIsSynthesisedAndInRange) {
    for (std::string_view name : AudioClip::synth_names()) {
        auto clip = AudioClip::synth(std::string(name));
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.01f) << name;
        float peak = 0.0f;
        for (float v : clip->samples()) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << name << " is silent";
        EXPECT_LE(peak, 1.0f) << name << " clips";
        // Synthesising the same name again must give identical samples, so a clip cannot depend on
        // unseeded chance or leftover state.
        EXPECT_EQ(AudioClip::synth(std::string(name))->samples(), clip->samples()) << name << " is not repeatable";
    }
    // The count also keeps the loop above from passing on an empty list.
    EXPECT_EQ(AudioClip::synth_names().size(), 10u);
    EXPECT_FALSE(AudioClip::synth("trumpet"));
}

TEST(AudioClips, APitchResamplesTheClipToTheWantedFrequency) {
    // A 440 Hz tone, one second: at pitch 2 it is an 880 Hz tone half a second long.
    constexpr int kRate = AudioClip::kSampleRate;
    std::vector<float> tone(kRate);
    for (int i = 0; i < kRate; ++i) tone[static_cast<size_t>(i)] = std::sin(6.2831853f * 440.0f * i / kRate);
    const AudioClip source("tone", tone);
    // Zero crossings from below count the cycles.
    auto cycles_per_second = [](const AudioClip& c) {
        int up = 0;
        // A step from below zero to zero or above is one cycle. The tone starts at zero, so its
        // first cycle is not counted.
        for (size_t i = 1; i < c.samples().size(); ++i) up += c.samples()[i - 1] < 0.0f && c.samples()[i] >= 0.0f;
        return static_cast<float>(up) / c.length();
    };
    for (float pitch : {0.5f, 1.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        const auto c = AudioClip::resampled(source, pitch, "tone@");
        EXPECT_NEAR(c->length(), 1.0f / pitch, 0.001f);
        // The 1 percent margin absorbs a cycle lost at the ends. At pitch 2 about 440 cycles in
        // half a second read as 880 per second, with 8.8 allowed either way.
        EXPECT_NEAR(cycles_per_second(*c), 440.0f * pitch, 440.0f * pitch * 0.01f);
    }
    // A source with a pitch plays the resampled clip, for as long as it lasts.
    AudioSystem audio;
    // These compare pointers: pitch 1 must hand back the plain clip and not a resampled copy.
    EXPECT_EQ(audio.clip("beep", 1.0f), audio.clip("beep"));
    AudioClip* high = audio.clip("beep", 2.0f);
    ASSERT_NE(high, nullptr);
    EXPECT_NEAR(high->length(), audio.clip("beep")->length() / 2.0f, 0.001f);
    EXPECT_EQ(audio.clip("beep", 2.0f), high) << "made once";
    EXPECT_EQ(audio.clip("trumpet", 2.0f), nullptr);
}

TEST(AudioClips, SceneFilesNameOnlyKnownClips) {
    // Must come before the lookup, which otherwise has no AudioSource to find.
    engine::register_engine_types();
    const engine::TypeInfo* info = engine::TypeRegistry::global().find("AudioSource");
    ASSERT_TRUE(info);
    const engine::FieldInfo* field = info->find_field("clip");
    ASSERT_TRUE(field);
    // The setter's signature asks for a resolver, but a clip is given by name, so one that
    // resolves nothing is enough.
    struct NoRefs : engine::RefResolver {
        engine::SceneObject* resolve(std::string_view) override { return nullptr; }
    } refs;
    AudioSource s;
    std::string error;
    EXPECT_TRUE(field->set(s, "horn", refs, error));
    EXPECT_EQ(s.clip, "horn");
    EXPECT_TRUE(field->set(s, "", refs, error));
    EXPECT_FALSE(field->set(s, "trumpet", refs, error));
    EXPECT_NE(error.find("unknown clip 'trumpet'"), std::string::npos) << error;
    // A number is refused as well: the field takes text.
    EXPECT_FALSE(field->set(s, 3, refs, error));
    EXPECT_TRUE(engine::TypeRegistry::global().find("AudioListener"));
}

}  // namespace
