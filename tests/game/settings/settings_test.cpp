/*
 * Checks a settings screen by comparing what its widgets show, what the preference store holds and
 * what the engine does. A choice goes from a widget through a save operation or setter into the
 * store and, for some settings, on to the renderer, the camera or an audio source. Toggles are
 * stored as 3 for on and 0 for off. Stored values are read back when a screen or loader starts, so
 * a test writes them before the frame that starts it.
 */
#include "game/settings/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/type_registry.h"

#include "engine/audio/audio_source.h"
#include "engine/kit/color_grading.h"
#include "game/game_state/main_utility.h"
#include "game/settings/fps.h"
#include "settings_fixture.h"

namespace game::test {
namespace {

class SettingsScreen : public SettingsTest {
protected:
    // Run frames() afterwards so the screen starts with its widgets in place. A second call points
    // s at a new screen with new widgets; destroy the old screen first, since its widgets are
    // separate objects and do not go with it.
    void build() {
        s = eng.create_object("Settings")->add_component<Settings>();
        s->AmbientSound = widget<engine::Toggle>("AmbientSound");
        s->Shaft = widget<engine::Toggle>("Shaft");
        s->colorGrading = widget<engine::Toggle>("ColorGrading");
        s->bloom = widget<engine::Toggle>("Bloom");
        s->ShowFPS = widget<engine::Toggle>("ShowFPS");
        s->vSync = widget<engine::Toggle>("VSync");
        s->qualityDrop = dropdown("Quality", 6);
        s->resolutionDrop = dropdown("Resolution", 4);
        s->antiAliasing = dropdown("AntiAliasing", 4);
        s->textureSampler = dropdown("TextureSampler", 3);
    }
    // What the player does: flips the toggle (its change event is bound to the save operation)
    // and lets the frame end.
    void flip(const engine::Handle<engine::Toggle>& t, bool on, const char* save_op) {
        // The toggle changes first because the operation saves the state it finds there; the frame
        // is needed because the value reaches the store only at its end.
        t->set_is_on(on);
        call(save_op);
        frames();
    }
    // Calls a registered operation the way a widget binding does.
    void call(const char* op) {
        const engine::OpInfo* info = s->type()->find_op(op, engine::ArgKind::None);
        // A fatal assertion leaves only this helper, so after an unknown name the test goes on and
        // its later expectations fail too.
        ASSERT_NE(info, nullptr) << op;
        info->call(*s, engine::OpArg{});
    }
    int overlays() {
        std::vector<FPS*> all;
        camera->object().get_components(all);
        int n = 0;
        // An overlay already marked for destruction may still be listed on the camera, so it is
        // counted as gone.
        for (FPS* f : all) n += f->pending_destroy() ? 0 : 1;
        return n;
    }
    Settings* s = nullptr;
};

TEST_F(SettingsScreen, AfterTheFirstRunOnlyAmbientSoundIsOn) {
    // Seeded before build(), so the defaults are already stored when the screen starts and reads
    // them.
    seed_first_run(prefs, 10000, 0);
    build();
    frames();
    EXPECT_TRUE(s->AmbientSound->isOn);
    for (const auto* t : {&s->Shaft, &s->colorGrading, &s->bloom, &s->ShowFPS, &s->vSync}) {
        EXPECT_FALSE((*t)->isOn) << (*t)->object().name();
    }
    for (const auto* d : {&s->qualityDrop, &s->resolutionDrop, &s->antiAliasing, &s->textureSampler}) {
        EXPECT_EQ((*d)->value, 0) << (*d)->object().name();
    }
}

TEST_F(SettingsScreen, EveryToggleStoresThreeOrZeroAtTheEndOfTheFrameAndShowsItAgain) {
    build();
    frames();
    struct Case {
        // A pointer to member, not a widget, because build() runs twice here and the same table
        // must reach the toggles of whichever screen s points to.
        engine::Handle<engine::Toggle> Settings::*toggle;
        const char* save_op;
        const char* key;
    };
    // Key and field names differ in places: the field bloom is saved by Set_bloom but stored under
    // "Bloom".
    const Case cases[] = {
        {&Settings::AmbientSound, "Set_AmbientSound", "AmbientSound"},
        {&Settings::Shaft, "Set_Shaft", "Shaft"},
        {&Settings::colorGrading, "Set_colorGrading", "colorGrading"},
        {&Settings::bloom, "Set_bloom", "Bloom"},
        {&Settings::ShowFPS, "Set_ShowFPS", "ShowFPS"},
        {&Settings::vSync, "Set_vSync", "vSync"},
    };
    for (const Case& c : cases) {
        (s->*c.toggle)->set_is_on(true);
        call(c.save_op);
        EXPECT_FALSE(prefs.has_key(c.key)) << c.key << " is stored only when the frame ends";
        frames();
        EXPECT_EQ(prefs.get_int(c.key), 3) << c.key;
    }
    // A screen opened later shows every stored choice.
    s->object().destroy();
    // Lets the destruction finish before the second screen is built.
    frames();
    build();
    frames();
    for (const Case& c : cases) EXPECT_TRUE((s->*c.toggle)->isOn) << c.key;
    // The new screen shows Shaft as on from the stored 3, so this is a real change, and off is
    // written as 0.
    flip(s->Shaft, false, "Set_Shaft");
    EXPECT_EQ(prefs.get_int("Shaft"), 0);
}

TEST_F(SettingsScreen, TheFrameRateTogglePairAddsAndRemovesExactlyOneOverlay) {
    build();
    frames();
    EXPECT_EQ(overlays(), 0);
    flip(s->ShowFPS, true, "Set_ShowFPS");
    EXPECT_EQ(overlays(), 1);
    s->UpdateSettings("ShowFPS");  // applied again (a screen opening): still one
    EXPECT_EQ(overlays(), 1);
    flip(s->ShowFPS, false, "Set_ShowFPS");
    // One more frame for the removal, on top of the one flip() ran.
    frames();
    EXPECT_EQ(overlays(), 0);
    // Turning it on again must add a new overlay: the check that prevents a second one must not be
    // misled by the one just removed.
    flip(s->ShowFPS, true, "Set_ShowFPS");
    EXPECT_EQ(overlays(), 1);
}

TEST_F(SettingsScreen, VerticalSyncFollowsZeroAndThreeAndIgnoresOtherValues) {
    build();
    frames();
    struct Case {
        int stored;
        bool before, after;
    };
    // 7 is tried from both starting states, since from one alone "ignored" would look the same as
    // "switched on" or "switched off". The 1 shows that not every non-zero value means on.
    const Case cases[] = {{0, true, false}, {3, false, true}, {7, true, true}, {7, false, false}, {1, false, false}};
    for (const Case& c : cases) {
        renderer.set_vsync(c.before);
        prefs.set_int("vSync", c.stored);
        s->UpdateSettings("vSync");
        EXPECT_EQ(renderer.vsync_count(), c.after ? 1 : 0) << "stored " << c.stored;
    }
}

TEST_F(SettingsScreen, TheTextureChoiceReachesTheRendererAndIsAppliedWhenTheScreenOpens) {
    build();
    frames();
    s->textureSampler->value = 2;  // the player picks "quarter"
    s->SetTextureSampler();
    // No frame has run since the pick: unlike the toggles, this choice is stored and applied at
    // once.
    EXPECT_EQ(prefs.get_int("TextureSampler"), 2);
    EXPECT_EQ(renderer.texture_limit(), 2);

    // The renderer goes back to 0 and the store to 1, both different from the 2 picked above, so a
    // limit of 1 can only come from the new screen reading the store.
    renderer.set_texture_limit(0);
    prefs.set_int("TextureSampler", 1);
    s->object().destroy();
    frames();
    build();
    frames();
    EXPECT_EQ(s->textureSampler->value, 1);
    EXPECT_EQ(renderer.texture_limit(), 1);
}

TEST_F(SettingsScreen, QualityIsShownAtStartButAppliedOnlyWhenPicked) {
    frames();  // the run's first scene (its loader puts a saved quality back once per run)
    prefs.set_int("Quality", 4);
    // Differs from the saved 4, so the screen would give itself away if it applied the level on
    // opening.
    renderer.set_quality_level(1);
    build();
    frames();
    EXPECT_EQ(s->qualityDrop->value, 4);
    EXPECT_EQ(renderer.quality_level(), 1);
    const int samples = renderer.anti_aliasing();
    // The last entry: the list has six, numbered 0 to 5.
    s->qualityDrop->value = 5;
    s->SetQualityLevel();
    EXPECT_EQ(prefs.get_int("Quality"), 5);
    EXPECT_EQ(renderer.quality_level(), 5);
    EXPECT_EQ(renderer.anti_aliasing(), samples);  // without the expensive changes
}

TEST_F(SettingsScreen, RememberedOnlyChoicesChangeOnlyTheirKeyAndTheShownEntry) {
    build();
    frames();
    // Read after the first frame, so whatever starting up changes is already in the values
    // compared below.
    const int quality = renderer.quality_level(), samples = renderer.anti_aliasing();
    const glm::ivec2 size = renderer.screen_size();
    s->resolutionDrop->value = 3;
    s->SetResolution();
    s->antiAliasing->value = 2;
    s->SetAntiAliasing();
    EXPECT_EQ(prefs.get_int("Resolution"), 3);
    EXPECT_EQ(prefs.get_int("AntiAliasing"), 2);
    EXPECT_EQ(renderer.quality_level(), quality);
    EXPECT_EQ(renderer.anti_aliasing(), samples);
    EXPECT_EQ(renderer.screen_size(), size);
}

TEST_F(SettingsScreen, ColourGradingFollowsItsToggleAndIsStoredEvenWithoutTheEffect) {
    build();
    frames();
    flip(s->colorGrading, true, "Set_colorGrading");  // no effect on the camera yet
    EXPECT_EQ(prefs.get_int("colorGrading"), 3);

    auto* grading = camera->object().add_component<engine::kit::ColorGrading>();
    // The toggle is still on from the flip above, so going off first makes both flips real
    // changes.
    flip(s->colorGrading, false, "Set_colorGrading");
    EXPECT_FALSE(grading->enabled());
    flip(s->colorGrading, true, "Set_colorGrading");
    EXPECT_TRUE(grading->enabled());
}

TEST_F(SettingsScreen, AmbientSoundPlaysInEveryScenePerTheStoredChoice) {
    auto* source = eng.create_object("Ambient")->add_component<engine::AudioSource>();
    source->clip = "ambient";
    source->loop = true;
    // The source and the stored 3 must both be in place before the first frame, when the loader
    // starts. The screen built later is given no source of its own.
    loader->AmbiantSound = source;
    prefs.set_int("AmbientSound", 3);
    frames();  // the loader starts
    EXPECT_TRUE(source->is_playing());
    build();
    frames();
    flip(s->AmbientSound, false, "Set_AmbientSound");
    EXPECT_FALSE(source->is_playing());
    flip(s->AmbientSound, true, "Set_AmbientSound");
    EXPECT_TRUE(source->is_playing());
}

TEST_F(SettingsScreen, EveryScenesLoaderAppliesTheSavedChoicesButLeavesUnmadeOnesAlone) {
    auto* grading = camera->object().add_component<engine::kit::ColorGrading>();
    // Vertical sync and grading start on, so a loader that took a missing key for 0 would switch
    // them off and be noticed.
    renderer.set_vsync(true);
    frames();  // nothing saved yet: the loader changes nothing
    EXPECT_TRUE(grading->enabled());
    EXPECT_TRUE(renderer.vsync());
    EXPECT_EQ(overlays(), 0);

    prefs.set_int("TextureSampler", 1);
    prefs.set_int("vSync", 0);
    prefs.set_int("colorGrading", 0);
    prefs.set_int("ShowFPS", 3);
    // The fixture's loader has already started, so the saved values take effect through this new
    // one. No screen is built here, and overlays() needs only the camera.
    auto* next_scene_loader = eng.create_object("Loader2")->add_component<SettingsLoader>();
    (void)next_scene_loader;
    frames();
    EXPECT_EQ(renderer.texture_limit(), 1);
    EXPECT_FALSE(renderer.vsync());
    EXPECT_FALSE(grading->enabled());
    EXPECT_EQ(overlays(), 1);
}

TEST(FrameRateOverlay, TextShowsMillisecondsAndFramesPerSecond) {
    // 1/60 s is 16.67 ms, rounded to one decimal as 16.7.
    EXPECT_EQ(FPS::format(1.0f / 60.0f), "16.7 ms (60 fps)");
    EXPECT_EQ(FPS::format(0.05f), "50.0 ms (20 fps)");
    // A frame time of zero has no finite rate, so the infinity sign stands in place of a number.
    EXPECT_EQ(FPS::format(0.0f), "0.0 ms (\u221e fps)");
}

}  // namespace
}  // namespace game::test
