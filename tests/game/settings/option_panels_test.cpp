/*
 * Exercises the settings panels, their lists and buttons, the letterbox calculation and a few
 * small display helpers. Most tests store preferences, create a component, run a frame so that it
 * takes up the stored values, and then call its handlers and look at the renderer, the mixer and
 * the preferences. That order matters, because a key written after the first frame would not show
 * how a component starts. Audio and input modules are locals of a test, so they are removed from
 * the engine before they go out of scope.
 */
#include "game/settings/option_panels.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/input/scripted_input.h"
#include "engine/render/render_pipeline.h"
#include "game/settings/display_utilities.h"
#include "game/settings/fps.h"
#include "settings_fixture.h"

namespace game::test {
namespace {

using Panels = SettingsTest;

// Both lists store their choice under the same key, optionvalue, but fall back to different
// entries while the key is absent: 3 in the panel, 0 in the remembering list.
TEST_F(Panels, AFirstStartShowsQualityEntryThreeInThePanelButZeroInARememberingList) {
    auto* panel = made<ayarlar>("Options", [&](ayarlar& a) { a.qualityDropDown = dropdown("Quality", 6); });
    engine::SceneObject* own = eng.create_object("SaveDrop");
    auto* own_list = own->add_component<engine::Dropdown>();
    own_list->options = {"a", "b", "c"};
    // The component is given no list; it works with the dropdown on its own object, which
    // therefore has to be there first.
    own->add_component<saveDrop>();
    frames();
    EXPECT_EQ(panel->qualityDropDown->value, 3);
    EXPECT_EQ(own_list->value, 0);
    EXPECT_FALSE(prefs.has_key("optionvalue"));  // showing is not choosing

    own_list->set_value(2);  // the player picks
    EXPECT_EQ(prefs.get_int("optionvalue"), 2);
    panel->qualityDropDown->set_value(5);
    EXPECT_EQ(prefs.get_int("optionvalue"), 5);
}

TEST_F(Panels, TheResolutionListReadsTheDisplaysModesAndPicksTheLastMatchOfTheCurrentOne) {
    struct Case {
        std::vector<engine::DisplayMode> modes;
        engine::DisplayMode current;
        int stored;  // -1: no key
        int shown;
    };
    const engine::DisplayMode hd{1280, 720, 60}, fhd{1920, 1080, 60}, fhd144{1920, 1080, 144};
    // A match needs the refresh rate as well as the size: 1920x1080 at 144 Hz does not count for a
    // current mode of 60 Hz, so the first case stops at entry 1 and the third falls back to 0.
    const Case cases[] = {
        {{hd, fhd, fhd144}, fhd, -1, 1},
        {{hd, fhd, fhd144, fhd}, fhd, -1, 3},  // reported twice: the later entry
        {{hd, fhd144}, fhd, -1, 0},            // no match
        {{hd, fhd, fhd144}, fhd, 2, 2},        // a stored choice wins
    };
    for (const Case& c : cases) {
        // Stored keys outlive a panel, so a choice from an earlier case would otherwise override
        // the match under test.
        prefs.delete_all();
        if (c.stored >= 0) prefs.set_int("resolutionoption", c.stored);
        renderer.set_display_modes(c.modes, c.current);
        auto* panel = eng.create_object("Options")->add_component<ayarlar>();
        panel->resolutionDropDown = dropdown("Resolutions", 0);
        frames();
        // This has to stop the test on failure, since the next line indexes entry 1.
        ASSERT_EQ(panel->resolutionDropDown->options.size(), c.modes.size());
        EXPECT_EQ(panel->resolutionDropDown->options[1], ayarlar::mode_label(c.modes[1]));
        EXPECT_EQ(panel->resolutionDropDown->value, c.shown);
        // Without this, the panels of earlier cases would still be alive during the next case's
        // frames.
        panel->object().destroy();
    }
    EXPECT_EQ(ayarlar::mode_label(fhd), "1920x1080 60Hz");
}

TEST_F(Panels, ThePanelSetsVolumeFullScreenResolutionAndQuality) {
    engine::AudioSystem audio;
    eng.add_module(&audio);
    auto* panel = eng.create_object("Options")->add_component<ayarlar>();
    panel->volMixer = eng.create_object("Mixer")->add_component<engine::AudioMixer>();
    auto* slider = widget<engine::Slider>("Volume");
    slider->minValue = -80.0f;
    slider->maxValue = 0.0f;
    panel->volSlider = slider;
    renderer.set_display_modes({{800, 600, 60}, {1024, 768, 60}}, {1024, 768, 60});
    frames();
    EXPECT_FLOAT_EQ(slider->value, 0.0f);  // 1 (no key) clamped into the slider's range

    // The value is passed on in decibels as it stands: -20 on the slider is -20 in the preferences
    // and in the mixer.
    panel->ChangeVol(-20.0f);
    EXPECT_FLOAT_EQ(prefs.get_float("MVolume"), -20.0f);
    float db = 0.0f;
    ASSERT_TRUE(audio.get_mixer_float("volume", db));
    EXPECT_FLOAT_EQ(db, -20.0f);

    panel->SetFullscreen(true);
    EXPECT_TRUE(renderer.fullscreen());
    EXPECT_EQ(prefs.get_int("togglestate"), 1);
    panel->SetResolution(0);
    EXPECT_EQ(renderer.screen_size(), glm::ivec2(800, 600));
    EXPECT_TRUE(renderer.fullscreen());  // kept
    panel->SetResolution(7);             // not in the list: nothing
    EXPECT_EQ(renderer.screen_size(), glm::ivec2(800, 600));
    panel->SetQuality(5);
    EXPECT_EQ(renderer.quality_level(), 5);
    EXPECT_EQ(renderer.anti_aliasing(), 4);  // with the expensive changes
    // The engine must let go of the module here because audio is destroyed when the test returns.
    eng.remove_module(&audio);
}

TEST_F(Panels, TheQualityListSwitchesRendererConfigurationsByBandsAndResetsAnOddHumanBot) {
    // Only the name and sample count are set, so the shadow size and light count in the table
    // below come from the asset's defaults.
    auto asset = [&](const char* name, int samples) {
        auto* a = eng.create_object(name)->add_component<engine::RenderPipelineAsset>();
        a->pipelineName = name;
        a->msaaSamples = samples;
        return a;
    };
    auto* g = eng.create_object("Quality")->add_component<gga>();
    g->quality = dropdown("QualityList", 6);
    g->humanbot = dropdown("HumanBot", 2);
    g->lQuality = asset("L", 0);
    g->mQuality = asset("M", 2);
    g->hQuality = asset("H", 4);
    // The list has two entries, 0 and 1, so a stored 2 is out of range and is shown as 0.
    prefs.set_int("HumanBot", 2);
    prefs.set_int("Quality", 4);
    frames();
    EXPECT_EQ(g->humanbot->value, 0);
    EXPECT_EQ(g->quality->value, 4);
    EXPECT_EQ(renderer.pipeline().name, "H");

    // Each band's asset (1024 shadows, 4 lights here), the lower level of a band more cheaply.
    struct Case {
        int level;
        const char* pipeline;
        int shadow_resolution, msaa, lights;
    };
    // Two levels share each asset, so level / 2 picks the band: level 4 gives band 2, "H". The
    // even level halves the shadow size from 1024 to 512 and drops one light, 4 to 3, while the
    // sample count stays the band's own.
    for (const Case c : {Case{0, "L", 512, 0, 3}, Case{1, "L", 1024, 0, 4}, Case{2, "M", 512, 2, 3},
                         Case{3, "M", 1024, 2, 4}, Case{4, "H", 512, 4, 3}, Case{5, "H", 1024, 4, 4}}) {
        g->SetQuality(c.level);
        EXPECT_EQ(prefs.get_int("Quality"), c.level);
        EXPECT_EQ(renderer.quality_level(), c.level);
        EXPECT_EQ(renderer.pipeline().name, c.pipeline) << "level " << c.level;
        EXPECT_EQ(renderer.pipeline().shadow_resolution, c.shadow_resolution) << "level " << c.level;
        EXPECT_EQ(renderer.anti_aliasing(), c.msaa) << "level " << c.level;
        EXPECT_EQ(renderer.pixel_light_count(), c.lights) << "level " << c.level;
    }
    g->SetHumanBot(1);
    EXPECT_EQ(prefs.get_int("HumanBot"), 1);
}

TEST_F(Panels, QualityButtonsActOnlyOnTheirExactNames) {
    auto* g = eng.create_object("Buttons")->add_component<grafikayari>();
    g->currentAA = 4;
    frames();
    EXPECT_EQ(prefs.get_int("currentAA"), 4);
    struct Case {
        const char* name;
        int level;  // -1: unchanged
    };
    for (const Case c : {Case{"Low", 0}, Case{"Medium", 1}, Case{"High", 2}, Case{"medium", -1}, Case{"MEDIUM", -1}}) {
        // Starting from 5, a level none of the names selects, makes an ignored name visible: the
        // level is still 5 afterwards.
        renderer.set_quality_level(5);
        g->ChangeQuality(c.name);
        EXPECT_EQ(renderer.quality_level(), c.level < 0 ? 5 : c.level) << c.name;
    }

    // This component has its own numbering: its High ends at level 1, where grafikayari's High
    // ends at 2. It also sets anti-aliasing and render scale, so Low gives 0 samples at a scale of
    // 0.7.
    auto* k = eng.create_object("Buttons2")->add_component<kaliteAyari>();
    k->SetQuality("Low");
    EXPECT_EQ(renderer.quality_level(), 0);
    EXPECT_EQ(renderer.anti_aliasing(), 0);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 0.7f);
    k->ChangeQuality("High");
    EXPECT_EQ(renderer.quality_level(), 1);
    EXPECT_EQ(renderer.anti_aliasing(), 2);
    EXPECT_FLOAT_EQ(renderer.render_scale(), 1.0f);
    k->SetQuality("Medium");
    EXPECT_EQ(renderer.quality_level(), 1);
}

TEST(ScreenFitting, TheLetterboxKeepsATwoToOnePicture) {
    struct Case {
        int w, h;
        glm::vec4 rect;
    };
    // Each rect is x, y, width and height as fractions of the screen. At 1920x1080 a 2:1 picture
    // is 1920 / 2 = 960 pixels high, and 960 / 1080 = 0.8889; the remaining 0.1111 is split into
    // two bars of 0.0556.
    const Case cases[] = {
        {1920, 1080, {0.0f, 0.0555556f, 1.0f, 0.8888889f}},    // 16:9: bars above and below
        {2000, 1000, {0.0f, 0.0f, 1.0f, 1.0f}},                // already 2:1
        {3000, 1000, {1.0f / 6.0f, 0.0f, 2.0f / 3.0f, 1.0f}},  // 3:1: bars at the sides
        {1024, 768, {0.0f, 0.1666667f, 1.0f, 0.6666667f}},
    };
    for (const Case& c : cases) {
        const glm::vec4 r = ekran::viewport_for(c.w, c.h);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 1e-5f) << c.w << "x" << c.h << " [" << i << "]";
        // Turned back into pixels, the rect must be twice as wide as it is high, whatever the
        // shape of the screen.
        EXPECT_NEAR(r.z * c.w / (r.w * c.h), 2.0f, 1e-4f);
    }
}

TEST_F(Panels, UtilitiesCapTheFrameRateCountFramesAndPressButtonsFromKeys) {
    made<fpslimit>("Cap", [](fpslimit& f) { f.limit = 30; });
    EXPECT_EQ(renderer.target_frame_rate(), 30);

    auto* meter = eng.create_object("Meter")->add_component<fpsmeter>();
    meter->fpsText = widget<engine::Text>("FpsText");
    // The average starts at 40 fps, away from the expected 50, so the text can only become right
    // if the meter follows the frames.
    meter->deltaTime = 1.0f / 40.0f;
    frames(200);  // 0.02 s frames: the average settles at 50 fps
    EXPECT_EQ(meter->fpsText->text, "50");

    engine::ScriptedInput input;
    eng.add_module(&input);
    engine::SceneObject* o = eng.create_object("Button");
    auto* button = o->add_component<engine::Button>();
    int clicks = 0;
    button->add_listener(button, [&] { ++clicks; });
    o->add_component<testc>()->key = engine::Key::Return;
    frames();
    // A frame without the key shows that merely creating the component does not press the button.
    EXPECT_EQ(clicks, 0);
    // The key stays down for both frames below, so the click has to come from the moment of
    // pressing and not from the held state.
    input.hold(engine::Key::Return);
    frames();
    frames();  // held: one click only
    EXPECT_EQ(clicks, 1);
    eng.remove_module(&input);
}

}  // namespace
}  // namespace game::test
