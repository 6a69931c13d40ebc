// The main menu's statistics screen as a player reaches it: the STATS button shows the
// lifetime counters of the saved progress, BACK returns to the menu.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/widgets.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// Two tests drive the running "anamenu" scene through the buttons' own click() and read the result
// back from the scene objects, the saved progress and the computed layout. Each writes its
// progress to a file path first, then starts a GameRun on that same path, so seeding has to come
// before the start. Labels are read through one helper that returns "<missing ...>" with the path
// when the object or its Text is absent, so a comparison fails with that path in its message
// instead of dereferencing null.
std::string label(GameRun& run, const std::string& path) {
    engine::SceneObject* o = run.engine->find(path);
    engine::Text* t = o ? o->get_component<engine::Text>() : nullptr;
    return t ? t->text : "<missing " + path + ">";
}

TEST(MainMenuEndToEnd, StatsShowsTheLifetimeCountersAndBackReturnsToTheMenu) {
    const auto path = e2e::temp_prefs("main_menu_stats");
    {
        // The block ends this store's life before GameRun opens the same path.
        engine::PrefStore store(path);
        store.set_int("FirstRun", 3);
        // The four small counters all differ, so a row wired to the wrong counter fails. LevelXP
        // lies above the 49500 expected below, so the cap is exercised too.
        for (const auto& [key, value] : {std::pair<const char*, int>{"TotalPassed", 7},
                                         {"TotalFailed", 2},
                                         {"PassedLevels", 5},
                                         {"TotalCollisions", 3},
                                         {"Coins", 12345},
                                         {"LevelXP", 250000}}) {
            store.set_int(key, value);
        }
    }
    GameRun run(path);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("anamenu"));
    run.run(3);
    // Looked up while still hidden; the same pointer then serves to check both the opening and the
    // closing.
    engine::SceneObject* screen = run.engine->find("UI/Statistics");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->active_self());
    run.engine->find("UI/Stats")->get_component<engine::Button>()->click();
    run.run(1);
    ASSERT_TRUE(screen->active_self());
    EXPECT_EQ(label(run, "UI/Statistics/Passed/Value"), "7");
    EXPECT_EQ(label(run, "UI/Statistics/Failed/Value"), "2");
    EXPECT_EQ(label(run, "UI/Statistics/Opened/Value"), "5");
    EXPECT_EQ(label(run, "UI/Statistics/Hits/Value"), "3");
    EXPECT_EQ(label(run, "UI/Statistics/Coins/Value"), "12345 $");
    EXPECT_EQ(label(run, "UI/Statistics/Experience/Value"), "49500")
        << "the bar's maximum (one clean run of every level) caps it";

    // On every screen shape the screen's rows and its BACK button fit on the screen, and the
    // STATS button sits clear of the menu's other buttons.
    for (const glm::vec2 size :
         {glm::vec2(960, 720), glm::vec2(1280, 720), glm::vec2(1680, 720), glm::vec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // Laid out afresh for each size from the one running scene, with the statistics screen
        // still open.
        engine::ui::Layout layout;
        layout.build(*run.engine, size);
        for (const char* part : {"UI/Statistics/Card", "UI/Statistics/Back", "UI/Stats"}) {
            const int node = layout.find(run.engine->find(part));
            // A negative index means the object has no node, so stop before it is used as a
            // subscript.
            ASSERT_GE(node, 0) << part;
            const engine::ui::Rect r = layout.nodes()[static_cast<size_t>(node)].rect;
            EXPECT_GE(r.min.x, 0.0f) << part;
            EXPECT_GE(r.min.y, 0.0f) << part;
            EXPECT_LE(r.max.x, size.x) << part;
            EXPECT_LE(r.max.y, size.y) << part;
        }
        const engine::ui::Rect stats =
            layout.nodes()[static_cast<size_t>(layout.find(run.engine->find("UI/Stats")))].rect;
        for (const char* other : {"UI/Play", "UI/Settings", "UI/Rate", "UI/Exit"}) {
            const engine::ui::Rect r = layout.nodes()[static_cast<size_t>(layout.find(run.engine->find(other)))].rect;
            // Both axes must overlap, and the strict comparisons let edges touch: spans 100 to 200
            // and 200 to 300 give 200 < 200, false, so no overlap.
            const bool overlaps =
                r.min.x < stats.max.x && stats.min.x < r.max.x && r.min.y < stats.max.y && stats.min.y < r.max.y;
            EXPECT_FALSE(overlaps) << other;
        }
    }

    run.engine->find("UI/Statistics/Back")->get_component<engine::Button>()->click();
    run.run(1);
    EXPECT_FALSE(screen->active_self());
}

// SOUND says whether the game is muted, at once and after a restart: silence alone does not
// tell the player what the button did.
TEST(MainMenuEndToEnd, SoundNamesTheMuteStateAndKeepsItAcrossARestart) {
    const auto path = e2e::temp_prefs("main_menu_mute");
    {
        engine::PrefStore store(path);
        store.set_int("FirstRun", 3);
    }
    {
        // This run is destroyed at the end of the block, so the next one can learn of the mute
        // only from what was saved.
        GameRun run(path);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start("anamenu"));
        run.run(3);
        EXPECT_EQ(label(run, "UI/Mute/Label"), "SOUND");
        run.engine->find("UI/Mute")->get_component<engine::Button>()->click();
        // No frame runs after the click, so the click itself must change both the label and the
        // preference.
        EXPECT_EQ(label(run, "UI/Mute/Label"), "SOUND OFF");
        EXPECT_EQ(run.prefs.get_int("MUTED"), 1);
    }
    GameRun run(path);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("anamenu"));
    run.run(3);
    // Checked before any click in this run, so the text comes from the saved state.
    EXPECT_EQ(label(run, "UI/Mute/Label"), "SOUND OFF");
    run.engine->find("UI/Mute")->get_component<engine::Button>()->click();
    EXPECT_EQ(label(run, "UI/Mute/Label"), "SOUND");
    EXPECT_EQ(run.prefs.get_int("MUTED"), 0);
}

}  // namespace
