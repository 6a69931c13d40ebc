// The saved display put back at start, and auto quality: its ladder, its decisions from frame
// intervals alone, and the governor acting on the renderer with a message for the player.
#include "game/settings/auto_quality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "settings_fixture.h"

namespace game::test {
namespace {

// A sound module of the test's own (the engine's stand-in without one is shared by the process).
class SavedDisplay : public SettingsTest {
protected:
    SavedDisplay() { eng.add_module(&audio); }
    ~SavedDisplay() override { eng.remove_module(&audio); }
    engine::AudioSystem audio;
};

// What a restart meets before the settings screen is ever opened.
TEST_F(SavedDisplay, TheFirstSceneOfARunPutsBackEverySavedDisplayAndSoundChoice) {
    prefs.set_int("Quality", 0);
    prefs.set_float("MVolume", -40.0f);
    prefs.set_int("togglestate", 1);
    prefs.set_int("resolutionoption", 1);  // 1280x720 of the headless modes
    renderer.set_resolution(1920, 1080, false);
    frames();
    EXPECT_EQ(renderer.quality_level(), 0);
    EXPECT_FALSE(renderer.pipeline().shadows);
    float db = 0.0f;
    ASSERT_TRUE(eng.audio().get_mixer_float("volume", db));
    EXPECT_FLOAT_EQ(db, -40.0f);
    EXPECT_TRUE(renderer.fullscreen());
    EXPECT_EQ(renderer.screen_size(), glm::ivec2(1280, 720));

    // Later scenes do not undo what the player changed since (F11, a quality list).
    renderer.set_fullscreen(false);
    renderer.set_quality_level(4, true);
    eng.create_object("NextScenesLoader")->add_component<SettingsLoader>();
    frames();
    EXPECT_FALSE(renderer.fullscreen());
    EXPECT_EQ(renderer.quality_level(), 4);
}

TEST_F(SavedDisplay, NothingSavedLeavesTheEngineAsItStarts) {
    renderer.set_fullscreen(true);  // a command line's --fullscreen
    prefs.set_int("togglestate", 0);
    frames();
    EXPECT_EQ(renderer.quality_level(), 3);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 1.0f);
    EXPECT_TRUE(renderer.fullscreen());
    float db = -1.0f;
    ASSERT_TRUE(eng.audio().get_mixer_float("volume", db));
    EXPECT_FLOAT_EQ(db, 0.0f);
}

TEST(AutoQualityLadder, TheScaleGoesFirstThenABandAtATime) {
    struct Case {
        int level;
        float scale;
        std::vector<QualityStep> steps;
    };
    const Case cases[] = {
        {3, 1.0f, {{3, 1.0f}, {3, 0.85f}, {3, 0.7f}, {3, 0.5f}, {1, 0.5f}}},
        {5, 0.7f, {{5, 0.7f}, {5, 0.5f}, {3, 0.5f}, {1, 0.5f}}},
        {4, 0.8f, {{4, 0.8f}, {4, 0.7f}, {4, 0.5f}, {2, 0.5f}, {0, 0.5f}}},
        {0, 0.5f, {{0, 0.5f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(quality_ladder(c.level, c.scale), c.steps) << c.level << " " << c.scale;
}

// Runs `seconds` of frames of `frame` seconds each; returns the moves made, in order.
std::vector<int> play(AutoQualityController& c, float frame, float seconds, float budget = 1.0f / 60.0f) {
    std::vector<int> moves;
    for (float t = 0.0f; t < seconds; t += frame) {
        if (const int m = c.frame(frame, budget, true, true); m != 0) moves.push_back(m);
    }
    return moves;
}

TEST(AutoQualityController, LowersOnlyAfterSecondsOverBudgetAndRaisesAfterRoomWaitingLongerEachTimeItFails) {
    AutoQualityController c;
    EXPECT_TRUE(play(c, 0.040f, 2.5f).empty()) << "under three seconds of slow frames";
    EXPECT_EQ(play(c, 0.040f, 1.0f), std::vector<int>{-1});

    // A scene load's hitch among fitting frames is no reason.
    c.reset();
    EXPECT_EQ(c.frame(0.4f, 1.0f / 60.0f, true, true), 0);
    EXPECT_TRUE(play(c, 1.0f / 60.0f, 7.0f).empty());
    EXPECT_EQ(play(c, 1.0f / 60.0f, 3.0f), std::vector<int>{1}) << "eight seconds of room: one step up";

    // The raise did not hold: down again, and the next try waits twice as long.
    EXPECT_EQ(play(c, 0.040f, 3.5f), std::vector<int>{-1});
    EXPECT_FLOAT_EQ(c.raise_wait(), 16.0f);
    EXPECT_TRUE(play(c, 1.0f / 60.0f, 15.0f).empty());
    EXPECT_EQ(play(c, 1.0f / 60.0f, 1.5f), std::vector<int>{1});

    // Nothing to move to: no move.
    c.reset();
    for (int i = 0; i < 500; ++i) EXPECT_EQ(c.frame(0.05f, 1.0f / 60.0f, false, false), 0);
}

class AutoQuality : public SettingsTest {
protected:
    // Frames of 20 ms against a cap of `fps`.
    void run_seconds(float seconds, int fps) {
        renderer.set_target_frame_rate(fps);
        frames(static_cast<int>(seconds / 0.02f));
    }
};

TEST_F(AutoQuality, SlowFramesLowerTheScaleThenTheBandSayingSoAndTheChoiceComesBack) {
    prefs.set_int("AutoQuality", 1);
    prefs.set_int("RenderScale", 1);  // 85%
    frames();
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.85f);
    EXPECT_EQ(renderer.quality_level(), 3);

    run_seconds(3.5f, 100);  // 20 ms frames against a 10 ms budget
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.7f);
    EXPECT_EQ(eng.player_notice(), "Auto quality: render scale lowered to 70% to keep the frame rate");
    run_seconds(7.0f, 100);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.5f);
    EXPECT_EQ(renderer.quality_level(), 1);
    EXPECT_EQ(eng.player_notice(), "Auto quality: quality lowered to Low to keep the frame rate");

    run_seconds(8.5f, 30);  // room
    EXPECT_EQ(renderer.quality_level(), 3);
    EXPECT_EQ(eng.player_notice(), "Auto quality: quality back to High");

    // Switched off: the chosen level and scale at once.
    quality_governor(eng);
    prefs.set_int("AutoQuality", 0);
    quality_governor(eng).refresh_choices();
    EXPECT_EQ(renderer.quality_level(), 3);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.85f);
    run_seconds(5.0f, 100);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.85f) << "off: slow frames change nothing";
}

TEST_F(AutoQuality, AQualityPickedElsewhereIsTheNewTopOfTheLadder) {
    prefs.set_int("AutoQuality", 1);
    run_seconds(3.5f, 100);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.85f);
    renderer.set_quality_level(5, true);  // the settings screen's list
    frames();
    EXPECT_EQ(quality_governor(eng).step(), 0);
    EXPECT_EQ(quality_governor(eng).ladder().front(), (QualityStep{5, 0.85f}));
}

}  // namespace
}  // namespace game::test
