#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/widgets.h"
#include "game/progression/level_yukleme_ekrani.h"
#include "game/progression/loading_ekrani.h"
#include "game/progression/progress_text.h"
#include "game/progression/sahne_menajeri.h"
#include "game/progression/start_cover.h"
#include "progression_fixture.h"

namespace game::test {
namespace {

using ScreenTest = ProgressionTest;

// --- the three progress screens ------------------------------------------------------------------

const char* const kMenuScene = R"([
    {"name": "Loader", "components": [{"type": "sahneMenajeri", "progressPanel": "Panel", "progressBar": "Panel/Bar",
        "progressValue": "Panel/Value", "buttonn": "Play"}]},
    {"name": "Panel", "children": [
        {"name": "Bar", "components": [{"type": "Slider"}]},
        {"name": "Value", "components": [{"type": "Text"}]}]},
    {"name": "Play", "components": [{"type": "Button"}]}])";

TEST_F(ScreenTest, MenuProgressShowsZeroAndTheSceneFollowsWithoutWaitingFrames) {
    write_scene("anamenu", kMenuScene);
    enter("anamenu");
    EXPECT_FALSE(shown("Panel"));  // hidden from creation
    frames(1);
    component<sahneMenajeri>("Loader")->LoadLevel("Garage");
    EXPECT_TRUE(shown("Panel"));
    EXPECT_FALSE(shown("Play"));

    std::vector<std::string> seen{component<engine::Text>("Panel/Value")->text};
    while (eng->active_scene_name() == "anamenu" && seen.size() < 20) {
        seen.push_back(component<engine::Text>("Panel/Value")->text);
        frames(1);
    }
    EXPECT_EQ(eng->active_scene_name(), "Garage");
    // The scene is built at once: the panel says so and the scene follows at the end of the
    // frame, with no frames of a bar that pretends to move.
    EXPECT_EQ(seen.front(), "90%");
    EXPECT_LE(seen.size(), 2u);
    for (const std::string& s : seen) EXPECT_LE(std::stoi(s), 90) << s;
}

TEST_F(ScreenTest, MenuProgressGivesTheMenuBackWhenTheSceneIsRefused) {
    engine::log::Capture log;
    log.silence(true);
    write_scene("anamenu", kMenuScene);
    enter("anamenu");
    frames(1);
    component<sahneMenajeri>("Loader")->LoadLevel("NoSuchScene");
    // The refusal must hide the panel and bring the Play button back, otherwise the player would
    // be stuck on a progress bar that never moves.
    frames(2);
    EXPECT_EQ(eng->active_scene_name(), "anamenu");
    EXPECT_FALSE(shown("Panel"));
    EXPECT_TRUE(shown("Play"));
}

TEST(ProgressNumbers, PercentsAndBarValues) {
    struct Case {
        float progress;
        const char* rounded;  // sahneMenajeri's label
        int truncated;        // LoadingEkrani's caption
        float bar;            // levelYuklemeEkrani's bar
    };
    // 0.456 separates the three conversions: 45.6 rounds to 46, truncates to 45 and fills the bar
    // to about 0.507. Only the bar is clamped, so 1.0 stays at 1 instead of 1.11 and -0.2 becomes
    // 0, while the percentages keep the sign.
    const Case cases[] = {
        {0.0f, "0%", 0, 0.0f},     {0.3f, "30%", 30, 0.3f / 0.9f}, {0.456f, "46%", 45, 0.456f / 0.9f},
        {0.9f, "90%", 90, 1.0f},  // a full bar once loading proper ends
        {1.0f, "100%", 100, 1.0f}, {-0.2f, "-20%", -20, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(rounded_percent_text(c.progress), c.rounded);
        EXPECT_EQ(truncated_percent(c.progress), c.truncated);
        EXPECT_FLOAT_EQ(levelYuklemeEkrani::bar_value(c.progress), c.bar);
    }
}

TEST_F(ScreenTest, BuildIndexScreenFillsItsBarAndOpensTheIndex) {
    write_scene("anamenu", R"([{"name": "Loader", "components": [{"type": "levelYuklemeEkrani",
        "loadingScreen": "Screen", "slider": "Screen/Bar"}]},
        {"name": "Screen", "active": false, "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]}])");
    enter("anamenu");
    frames(1);
    component<levelYuklemeEkrani>("Loader")->LoadLevel(3);
    EXPECT_TRUE(shown("Screen"));
    std::vector<float> bar;
    while (eng->active_scene_index() != 3 && bar.size() < 20) {
        bar.push_back(component<engine::Slider>("Screen/Bar")->value);
        frames(1);
    }
    EXPECT_EQ(eng->active_scene_index(), 3);
    // The bar may stand still between frames but must never run backwards.
    for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]);
    EXPECT_LE(bar.back(), 1.0f);
}

TEST_F(ScreenTest, StartupLoaderShowsTheRawProgressAndOpensSceneOneAfterItsFirstFrame) {
    write_scene("startup", R"([{"name": "Loader", "components": [{"type": "loadManager", "progressBar": "Bar"}]},
        {"name": "Bar", "components": [{"type": "Slider"}]}])");
    enter("startup");
    engine::Slider* bar = component<engine::Slider>("Bar");
    // The first frame of the start-up scene (the splash the player sees) asks for scene 1;
    // the bar shows its progress as it stands (built: 0.9) and the next frame is scene 1's.
    std::vector<float> shown;
    bar->add_listener(bar, [&](float v) { shown.push_back(v); });
    frames(1);
    EXPECT_EQ(eng->active_scene_index(), 1);
    EXPECT_EQ(shown, std::vector<float>{0.9f});
}

// --- the fading loading screen -------------------------------------------------------------------

class LoadingEkraniTest : public ProgressionTest {
protected:
    engine::Image* panel() const { return LoadingEkrani::current(*eng)->panel.get(); }
    engine::Text* caption() const { return LoadingEkrani::current(*eng)->yazi.get(); }
};

TEST_F(LoadingEkraniTest, HoldsTheNewSceneBackUntilOpaqueThenFadesOutOverIt) {
    enter("anamenu");
    frames(1);
    LoadingEkrani::LevelYukle(*eng, "Garage");
    ASSERT_TRUE(LoadingEkrani::current(*eng));
    EXPECT_FLOAT_EQ(panel()->color.a, 0.0f);  // starts invisible

    // Loading itself is done at once; the switch still waits for the fade-in, and the last
    // frame of the old scene is drawn under the opaque cover.
    int frame = 0;
    while (eng->active_scene_name() == "anamenu" && frame < 200) {
        EXPECT_LT(panel()->color.a, 1.0f) << "opaque, yet the old scene stays";
        frames(1);
        ++frame;
    }
    EXPECT_EQ(eng->active_scene_name(), "Garage");
    EXPECT_FLOAT_EQ(panel()->color.a, 1.0f);
    EXPECT_EQ(caption()->text, "Yükleniyor %90");
    EXPECT_GE(frame, 40);  // 1 / 1.25 per s = 0.8 s at 0.02 s a frame

    // Over the new scene: the same object fades out and hides itself.
    ASSERT_TRUE(LoadingEkrani::current(*eng));
    for (int i = 0; i < 60 && LoadingEkrani::current(*eng)->object().active_self(); ++i) frames(1);
    EXPECT_FALSE(LoadingEkrani::current(*eng)->object().active_self());
    EXPECT_LE(panel()->color.a, 0.0f);
    EXPECT_LE(caption()->color.a, 0.0f);
}

TEST_F(LoadingEkraniTest, OneScreenServesEveryLoad) {
    enter("anamenu");
    frames(1);
    LoadingEkrani::LevelYukle(*eng, "Garage");
    LoadingEkrani* const first = LoadingEkrani::current(*eng);
    LoadingEkrani::LevelYukle(*eng, "Garage");
    EXPECT_EQ(LoadingEkrani::current(*eng), first);
    std::vector<LoadingEkrani*> all;
    eng->find_all(all, true);
    EXPECT_EQ(all.size(), 1u);
    for (int i = 0; i < 200 && eng->active_scene_name() != "Garage"; ++i) frames(1);
    for (int i = 0; i < 60 && first->object().active_self(); ++i) frames(1);

    // Hidden now; the next load brings the same copy back.
    LoadingEkrani::LevelYukle(*eng, "anamenu");
    EXPECT_EQ(LoadingEkrani::current(*eng), first);
    EXPECT_TRUE(first->object().active_self());
    for (int i = 0; i < 200 && eng->active_scene_name() != "anamenu"; ++i) frames(1);
    EXPECT_EQ(eng->active_scene_name(), "anamenu");
}

TEST_F(LoadingEkraniTest, ARefusedSceneFadesBackOutOverTheCurrentOne) {
    engine::log::Capture log;
    log.silence(true);
    enter("anamenu");
    frames(1);
    LoadingEkrani::LevelYukle(*eng, "NoSuchScene");
    ASSERT_TRUE(LoadingEkrani::current(*eng));
    for (int i = 0; i < 60 && LoadingEkrani::current(*eng)->object().active_self(); ++i) frames(1);
    EXPECT_FALSE(LoadingEkrani::current(*eng)->object().active_self());
    EXPECT_EQ(eng->active_scene_name(), "anamenu");
}

// --- the start cover -------------------------------------------------------------------------------

TEST_F(ScreenTest, StartCoverWaitsFourSecondsOfGameTime) {
    // The cover is inactive in the file, so seeing it after one frame shows that the timer
    // component turned it on.
    write_scene("Level", R"([{"name": "Timer", "components": [{"type": "baslangicsaniye", "baslangic": "Cover"}]},
        {"name": "Cover", "active": false}])");
    enter("Level");
    frames(1);
    EXPECT_TRUE(shown("Cover"));
    eng->time().time_scale = 0.0f;  // paused: 6 s of real frames do not count
    frames(300);
    EXPECT_TRUE(shown("Cover"));
    eng->time().time_scale = 1.0f;
    frames(195);  // 3.9 s
    EXPECT_TRUE(shown("Cover"));
    // Ten more frames bring the running time to about 4.1 s, just past the limit, so the two
    // checks bracket the four seconds closely.
    frames(10);
    EXPECT_FALSE(shown("Cover"));
}

}  // namespace
}  // namespace game::test
