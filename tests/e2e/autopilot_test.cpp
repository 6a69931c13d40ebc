// Every level of every built pack, driven by the autopilot along the route stored with the
// level in every car model a player can choose: each must end parked with three stars, open
// the next level and keep the pack's keys. The levels and the models are read from the
// content, so a new level file or car is driven here by itself.
// And the pause menu's "SHOW ME", which drives a level for the player without saving the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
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
    const char* folder;  // its level files: content/templates/levels/FOLDER/N.json
};

// Test names and failure messages show the scene, not the bytes of the row.
void PrintTo(const BuiltPack& p, std::ostream* os) {
    *os << p.scene;
}

// One row per line, however many packs.
// clang-format off
constexpr BuiltPack kBuilt[] = {
    {game::Pack::Baslangic, "Baslangic", "Baslangic"},
    {game::Pack::Three, "3", "3"},
    {game::Pack::Two, "2", "2"},
    {game::Pack::Four, "4", "4"},
    {game::Pack::Five, "5", "5"},
    {game::Pack::Zaman, "Day_ZamanaKarsi", "Zaman"},
    {game::Pack::Z, "z", "z"},
    {game::Pack::None, "Day_Car", "Day_Car"},
};
// clang-format on

// The pack's levels as its content has them: 0.json, 1.json ... without a gap.
int level_count(const BuiltPack& p) {
    const std::filesystem::path dir = std::filesystem::path(e2e::content_dir()) / "templates" / "levels" / p.folder;
    int n = 0;
    while (std::filesystem::exists(dir / (std::to_string(n) + ".json"))) ++n;
    return n;
}

// The car models the levels spawn ("CarID" picks one).
int car_models() {
    nlohmann::json doc;
    std::string error;
    if (!engine::SceneLoader::read_json(e2e::content_dir() + "/templates/CarSpawn.json", doc, error)) return 0;
    for (const auto& c : doc["components"]) {
        if (c.value("type", "") == "VehicleLoader") return static_cast<int>(c["Vehicle"].size());
    }
    return 0;
}

// The level manager's bay flags that are clear, for a car that stands short of parked.
std::string bay_flags(engine::Engine& eng) {
    engine::SceneObject* holder = eng.find_with_tag("Manager");
    if (!holder) return "";
    std::string clear;
    for (const auto& c : holder->components()) {
        const engine::TypeInfo* info = engine::TypeRegistry::global().find(c->type_name());
        if (!info) continue;
        for (const char* flag : {"t0", "t1", "t2", "t3", "tFront", "tBack"}) {
            const engine::FieldInfo* f = info->find_field(flag);
            if (f && f->get && !f->get(*c).get<bool>()) clear += std::string(" ") + flag;
        }
    }
    return clear.empty() ? "" : "; bay flags clear:" + clear;
}

constexpr int kFrameLimit = 6000;  // two minutes of game time

// Drives one level with frames of `frame_seconds`; true once the finish menu shows.
// `seconds`, when given, is set to the game time the drive took up to the finish menu.
// `hits`, when given, gets the obstacles the car touched, in order.
bool drive_level(const std::string& path, const BuiltPack& p, int level, float frame_seconds = 0.02f, int car = 0,
                 float* seconds = nullptr, std::string* hits = nullptr) {
    engine::log::Capture log;
    struct HitList {
        const engine::log::Capture& log;
        std::string* out;
        ~HitList() {
            if (!out) return;
            for (const std::string& line : log.lines()) {
                if (line.find("Hit ") != std::string::npos) *out += line + "; ";
            }
        }
    } hit_list{log, hits};
    {
        engine::PrefStore store(path);
        store.set_int(std::string(game::pack_info(p.pack).selection_key), level);
        store.set_int("CarID", car);
    }
    GameRun run(path, false, frame_seconds);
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
    for (int frame = 0; frame < kFrameLimit && !run.engine->quit_requested(); ++frame) {
        run.runtime->run_frame();
        if (frame == 0) {
            // The chosen model, on the towing levels too.
            const engine::SceneObject* player = run.engine->find_with_tag("Player");
            EXPECT_EQ(player ? player->name() : "no car", "Car" + std::to_string(car));
        }
        if (finish && finish->active_self()) {
            if (seconds) *seconds = static_cast<float>(run.engine->time().time);
            return true;
        }
    }
    engine::SceneObject* player = run.engine->find_with_tag("Player");
    if (player) {
        const glm::vec3 at = player->transform().position();
        const glm::vec3 nose = player->transform().rotation() * glm::vec3(0, 0, 1);
        ADD_FAILURE() << "not parked; car at " << at.x << ", " << at.z << " heading "
                      << std::lround(glm::degrees(std::atan2(nose.x, nose.z))) << " degrees, route point "
                      << pilot->target_index() << (pilot->arrived() ? " (stopped there)" : "")
                      << bay_flags(*run.engine);
    }
    return false;
}

struct LevelCase {
    BuiltPack pack;
    int level;
    int car;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    PrintTo(c.pack, os);
    *os << " level " << c.level << " car " << c.car;
}

std::vector<LevelCase> every_level() {
    std::vector<LevelCase> out;
    const int cars = car_models();
    for (const BuiltPack& p : kBuilt) {
        for (int level = 0; level < level_count(p); ++level) {
            for (int car = 0; car < cars; ++car) out.push_back({p, level, car});
        }
    }
    return out;
}

TEST(Autopilot, TheTableHoldsEveryPackLevelAndCar) {
    EXPECT_GE(car_models(), 5);
    for (const BuiltPack& p : kBuilt) EXPECT_GE(level_count(p), 8) << p.scene;
}

// One case per level and car, so the levels are driven side by side; each starts from a first
// run with the levels before it open, as a player who got there has them.
class EveryLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(EveryLevel, TheAutopilotParksItWithThreeStarsAndOpensTheNext) {
    const BuiltPack& p = GetParam().pack;
    const int level = GetParam().level;
    const int car = GetParam().car;
    const game::PackInfo& info = game::pack_info(p.pack);
    const auto path = e2e::temp_prefs(std::string("autopilot_") + p.scene + "_" + std::to_string(level) + "_car" +
                                      std::to_string(car));
    e2e::first_start(path);
    {
        engine::PrefStore store(path);
        store.set_int(std::string(info.unlock_key), level + 1);
    }
    float seconds = 0.0f;
    std::string hits;
    EXPECT_TRUE(drive_level(path, p, level, 0.02f, car, &seconds, &hits)) << hits;
    // The level docs' table of the time each level takes.
    RecordProperty("seconds", std::to_string(seconds));
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int(game::indexed_key(info.stars_stem, level)), 3);
    EXPECT_EQ(store.get_int(std::string(info.unlock_key)), level + 2);
    EXPECT_EQ(store.get_int(std::string(info.selection_key)), level);
    const float best = store.get_float(game::indexed_key(info.minutes_stem, level)) * 60.0f +
                       store.get_float(game::indexed_key(info.seconds_stem, level));
    EXPECT_GT(best, 0.0f) << "the best time is kept";
    EXPECT_EQ(store.get_int("TotalCollisions"), 0) << hits;
    EXPECT_EQ(store.get_int("TotalFailed"), 0);
}

INSTANTIATE_TEST_SUITE_P(Autopilot, EveryLevel, ::testing::ValuesIn(every_level()),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                             const std::string_view suffix = game::pack_info(i.param.pack.pack).suffix;
                             return "Pack" + std::string(suffix.empty() ? "None" : suffix) + "_Level" +
                                    std::to_string(i.param.level) + "_Car" + std::to_string(i.param.car);
                         });

// On a slow machine every key is held for a long frame. Each of these levels (a reverse turn
// into a lane, reverse slaloms, a trailer) ended against an obstacle at 13 frames a second
// or fewer before the steering went through the stick.
TEST(Autopilot, ParksAtLowFrameRatesToo) {
    struct Case {
        BuiltPack pack;
        int level;
        float frame_seconds;
    };
    const Case cases[] = {
        {{game::Pack::Two, "2", "2"}, 5, 1.0f / 13.0f},
        {{game::Pack::Four, "4", "4"}, 3, 1.0f / 8.0f},
        {{game::Pack::Z, "z", "z"}, 5, 1.0f / 8.0f},
        {{game::Pack::None, "Day_Car", "Day_Car"}, 5, 1.0f / 13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack.scene) + " level " + std::to_string(c.level) + " at " +
                     std::to_string(std::lround(1.0f / c.frame_seconds)) + " frames a second");
        const game::PackInfo& info = game::pack_info(c.pack.pack);
        const auto path = e2e::temp_prefs(std::string("slow_") + c.pack.scene);
        e2e::first_start(path);
        {
            engine::PrefStore store(path);
            store.set_int(std::string(info.unlock_key), c.level + 1);
        }
        EXPECT_TRUE(drive_level(path, c.pack, c.level, c.frame_seconds));
        engine::PrefStore store(path);
        EXPECT_EQ(store.get_int(game::indexed_key(info.stars_stem, c.level)), 3);
        EXPECT_EQ(store.get_int("TotalCollisions"), 0);
    }
}

TEST(Autopilot, ShowMeDrivesTheLevelAgainAndSavesNothing) {
    const auto path = e2e::temp_prefs("show_me");
    e2e::first_start(path);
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
        EXPECT_TRUE(game::demo_running(*run.engine));
        // The panel shows that the run earned nothing.
        engine::SceneObject* menu = run.engine->find("HUD/FinishMenu");
        EXPECT_EQ(menu->find_child("Rewards/Coins/Amount")->get_component<engine::Text>()->text, "0");
        for (const char* stars : {"Stars1", "Stars2", "Stars3"}) {
            EXPECT_FALSE(menu->find_child(stars)->active_self()) << stars;
        }
        ASSERT_TRUE(run.engine->scenes().load_scene("Garage"));
        run.run(3);
        EXPECT_FALSE(game::demo_running(*run.engine)) << "the run ends with its scene";
    }
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("Starsbaslangic0"), 0);
    EXPECT_EQ(store.get_int("Levelbaslangic"), 1);
    EXPECT_EQ(store.get_int("TotalPassed"), 0);
    EXPECT_EQ(store.get_int("Coins"), 10000);
}

}  // namespace
