// Every level of every built pack, driven by the autopilot along the route stored with the
// level: each must end parked with three stars, open the next level and keep the pack's keys.
// And the pause menu's "SHOW ME", which drives a level for the player without saving the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/demo_run.h"
#include "game/game_state/pack.h"
#include "game/vehicle/autopilot.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

struct BuiltPack {
    game::Pack pack;
    const char* scene;
    int levels;
};

constexpr BuiltPack kBuilt[] = {
    {game::Pack::Baslangic, "Baslangic", 6},
    {game::Pack::Three, "3", 5},
    {game::Pack::Two, "2", 8},
    {game::Pack::Four, "4", 8},
    {game::Pack::Five, "5", 8},
    {game::Pack::Zaman, "Day_ZamanaKarsi", 8},
};

constexpr int kFrameLimit = 6000;  // two minutes of game time

void first_start(const std::string& path) {
    GameRun run(path);
    run.input.quit_at_end = false;
    engine::log::Capture cap;
    cap.silence(true);
    ASSERT_TRUE(run.start("startup"));
    run.run(30);
}

// Drives one level; true once the finish menu shows.
bool drive_level(const std::string& path, const BuiltPack& p, int level) {
    {
        engine::PrefStore store(path);
        store.set_int(std::string(game::pack_info(p.pack).selection_key), level);
    }
    GameRun run(path);
    run.input.quit_at_end = false;
    if (!run.start(p.scene)) return false;
    engine::SceneObject* route = run.engine->find("Level" + std::to_string(level) + "/Route");
    if (!route) {
        ADD_FAILURE() << p.scene << " level " << level << " has no route";
        return false;
    }
    auto* pilot = route->get_component<game::Autopilot>();
    if (!pilot) {
        ADD_FAILURE() << "no Autopilot on the route";
        return false;
    }
    pilot->Drive();
    engine::SceneObject* finish = run.engine->find("HUD/FinishMenu");
    engine::SceneObject* failed = run.engine->find("HUD/FailedMenu");
    // x, z, heading and route point each second and at every hit, for the failure message
    std::string path_taken;
    glm::vec3 last_at(1e9f);
    int still = 0;
    int hits = 0;
    for (int frame = 0; frame < kFrameLimit && !run.engine->quit_requested(); ++frame) {
        run.runtime->run_frame();
        engine::SceneObject* car = run.engine->find_with_tag("Player");
        const int hits_now = run.prefs.get_int("TotalCollisions");
        if (car && (frame % 50 == 0 || hits_now != hits)) {
            const glm::vec3 at = car->transform().position();
            const glm::vec3 fwd = car->transform().forward();
            char step[80];
            std::snprintf(step, sizeof step, " (%s%.1f %.1f %.0f #%zu)", hits_now != hits ? "HIT " : "", at.x, at.z,
                          glm::degrees(std::atan2(fwd.x, fwd.z)), pilot->target_index());
            path_taken += step;
            hits = hits_now;
            if (frame % 50 == 0) {
                still = glm::length(at - last_at) < 0.01f ? still + 1 : 0;
                last_at = at;
            }
        }
        if (finish && finish->active_self()) {
            if (hits > 0) ADD_FAILURE() << "parked after " << hits << " hits; path" << path_taken;
            return true;
        }
        if ((failed && failed->active_self()) || still >= 5) break;  // stuck: say so now
    }
    ADD_FAILURE() << (failed && failed->active_self() ? "failed" : "not parked") << " at route point "
                  << pilot->target_index() << ", hits " << hits << "; path" << path_taken;
    return false;
}

// One test per level, so they run side by side.
struct LevelCase {
    const BuiltPack* pack;
    int level;
};

std::vector<LevelCase> every_level() {
    std::vector<LevelCase> all;
    for (const BuiltPack& p : kBuilt)
        for (int level = 0; level < p.levels; ++level) all.push_back({&p, level});
    return all;
}

// Test names and failure messages show the scene and level, not the bytes of the row.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.pack->scene << " level " << c.level;
}

class AutopilotLevel : public testing::TestWithParam<LevelCase> {};

// The level is the highest open one, as when a player reaches it: parking it opens the next.
TEST_P(AutopilotLevel, ParksWithThreeStarsAndOpensTheNextLevel) {
    const BuiltPack& p = *GetParam().pack;
    const int level = GetParam().level;
    const game::PackInfo& info = game::pack_info(p.pack);
    const auto path = e2e::temp_prefs(std::string("autopilot_") + p.scene + "_" + std::to_string(level));
    first_start(path);
    {
        engine::PrefStore store(path);
        store.set_int(std::string(info.unlock_key), level + 1);
    }
    EXPECT_TRUE(drive_level(path, p, level));
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int(game::indexed_key(info.stars_stem, level)), 3);
    EXPECT_EQ(store.get_int(std::string(info.unlock_key)), level + 2);
    EXPECT_EQ(store.get_int(std::string(info.selection_key)), level);
    const float best = store.get_float(game::indexed_key(info.minutes_stem, level)) * 60.0f +
                       store.get_float(game::indexed_key(info.seconds_stem, level));
    EXPECT_GT(best, 0.0f) << "the best time is kept";
    EXPECT_EQ(store.get_int("TotalPassed"), 1);
    EXPECT_EQ(store.get_int("TotalCollisions"), 0);
    EXPECT_EQ(store.get_int("TotalFailed"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltLevel, AutopilotLevel, testing::ValuesIn(every_level()),
                         [](const testing::TestParamInfo<LevelCase>& c) {
                             const std::string_view suffix = game::pack_info(c.param.pack->pack).suffix;
                             return "Pack" + std::string(suffix.empty() ? "None" : suffix) + "_" +
                                    std::to_string(c.param.level);
                         });

TEST(Autopilot, ShowMeDrivesTheLevelAgainAndSavesNothing) {
    const auto path = e2e::temp_prefs("show_me");
    first_start(path);
    {
        GameRun run(path);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start("Baslangic"));
        run.run(20);
        engine::SceneObject* pause = run.engine->find("HUD/PauseRoot");
        ASSERT_NE(pause, nullptr);
        engine::SceneObject* show_me = pause->find_child("PausePanel/ShowMe");
        ASSERT_NE(show_me, nullptr);
        pause->find_child("PausePanel")->set_active(true);
        show_me->get_component<engine::Button>()->click();
        bool finished = false;
        for (int frame = 0; frame < kFrameLimit && !finished; ++frame) {
            run.runtime->run_frame();
            engine::SceneObject* finish = run.engine->find("HUD/FinishMenu");
            finished = finish && finish->active_self();
        }
        EXPECT_TRUE(finished) << "the autopilot parks after the restart";
        EXPECT_TRUE(game::demo_running());
    }
    EXPECT_FALSE(game::demo_running()) << "the run ends with its scene";
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("Starsbaslangic0"), 0);
    EXPECT_EQ(store.get_int("Levelbaslangic"), 1);
    EXPECT_EQ(store.get_int("TotalPassed"), 0);
    EXPECT_EQ(store.get_int("Coins"), 10000);
}

}  // namespace
