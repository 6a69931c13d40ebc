// Leaving the garage for a level, rendered as a player sees it: the garage's wet-floor mirror
// tidies up its reflection cameras on the way out, and the level must still get its car.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "game/progression/level_select.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

struct WayOut {
    const char* name;
    const char* scene;  // the level scene it leads to
    std::function<void(engine::Engine&)> press;
};

TEST(GarageToLevel, EveryWayOutOfTheGarageBringsTheCarIntoTheLevel) {
    const std::vector<WayOut> ways = {
        {"DRIVE", "Baslangic",
         [](engine::Engine& e) {
             e.find("UI/Controls/SelectButtons/Drive")->get_component<engine::Button>()->click();
         }},
        {"pack 5 level select", "5",
         [](engine::Engine& e) {
             auto* select = e.find("UI/Packs/LS5/Levels")->get_component<game::LevelSelect5>();
             select->SelectLevel(0);
             select->SelectLevelNow();
         }},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        const auto path = e2e::temp_prefs("garage_to_level");
        {
            GameRun first(path);
            first.input.quit_at_end = false;
            engine::log::Capture quiet;
            quiet.silence(true);
            ASSERT_TRUE(first.start("startup"));  // the first run seeds the store: car 0 is owned
            first.run(30);
        }
        GameRun run(path, true);
        run.input.quit_at_end = false;
        engine::log::Capture cap;
        cap.silence(true);
        ASSERT_TRUE(run.start("Garage"));
        run.run(10);
        way.press(*run.engine);
        for (int i = 0; i < 300 && run.engine->active_scene_name() != way.scene; ++i) run.runtime->run_frame();
        ASSERT_EQ(run.engine->active_scene_name(), way.scene);
        run.run(10);
        std::vector<engine::SceneObject*> players;
        run.engine->find_all_with_tag("Player", players);
        EXPECT_EQ(players.size(), 1u) << "the level's car";
    }
}

}  // namespace
