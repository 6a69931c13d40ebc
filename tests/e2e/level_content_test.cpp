// What the levels tell the player, read from the shipped content as loaded: every level has its
// title and an objective that fits its panel on one line; an objective that names a time names
// the level's own clock; and every level select (the pause menu's and the garage's) badges
// exactly the levels that run a clock, with that clock's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/font.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_types.h"
#include "game/parking/parking_manager.h"
#include "tests/e2e/game_run.h"

namespace {

using engine::SceneObject;

struct PackScene {
    game::Pack pack;
    const char* scene;
    const char* select;  // its level-select component
};

// In the order a player meets them, easiest first.
// clang-format off
constexpr PackScene kPacks[] = {
    {game::Pack::Baslangic, "Baslangic", "LevelSelectBaslangic"},
    {game::Pack::Two, "2", "LevelSelect2"},
    {game::Pack::Three, "3", "LevelSelect3"},
    {game::Pack::Four, "4", "LevelSelect4"},
    {game::Pack::Five, "5", "LevelSelect5"},
    {game::Pack::Zaman, "Day_ZamanaKarsi", "LevelSelectZaman"},
    {game::Pack::Z, "z", "LevelSelectz"},
    {game::Pack::None, "Day_Car", "LevelSelect"},
};
// clang-format on

// A field of a component read back through the registry, as a scene sets it.
nlohmann::json field(const engine::Component& c, const char* name) {
    const engine::TypeInfo* info = engine::TypeRegistry::global().find(c.type_name());
    const engine::FieldInfo* f = info ? info->find_field(name) : nullptr;
    return f && f->get ? f->get(c) : nlohmann::json();
}

struct Clock {
    int minutes = 0, seconds = 0;
};

// The clock a level runs: its manager's time limit, or the standalone one beside it.
std::optional<Clock> level_clock(const SceneObject& level) {
    const SceneObject* manager = level.find_child("Manager");
    if (!manager) return std::nullopt;
    for (const auto& c : manager->components()) {
        const std::string type = c->type_name();
        const bool standalone = type == "TimeDown";
        if (!standalone && (type.rfind("ParkingManager", 0) != 0 || !field(*c, "timeLimit").get<bool>())) continue;
        return Clock{static_cast<int>(field(*c, "minutes").get<float>()),
                     static_cast<int>(field(*c, "seconds").get<float>())};
    }
    return std::nullopt;
}

std::string limit_text(const Clock& c) {
    char out[32];
    std::snprintf(out, sizeof out, "%d:%02d LIMIT", c.minutes, c.seconds);
    return out;
}

const engine::Text* text_of(const SceneObject* o) {
    return o ? o->get_component<engine::Text>() : nullptr;
}

struct Loaded {
    engine::SceneLoader loader{e2e::content_dir()};
    std::unique_ptr<engine::Scene> garage;
    Loaded() {
        game::register_game_types();
        std::string error;
        garage = loader.build_scene(loader.scene_path("Garage"), "Garage", -1, error);
        EXPECT_NE(garage, nullptr) << error;
    }
    std::unique_ptr<engine::Scene> pack(const char* name) {
        std::string error;
        auto s = loader.build_scene(loader.scene_path(name), name, -1, error);
        EXPECT_NE(s, nullptr) << error;
        return s;
    }
};

std::vector<SceneObject*> levels_of(engine::Scene& scene) {
    std::vector<SceneObject*> out;
    for (int i = 0;; ++i) {
        SceneObject* level = scene.find("Level" + std::to_string(i));
        if (!level) return out;
        out.push_back(level);
    }
}

std::vector<SceneObject*> selects_of(engine::Scene& scene, const std::string& type) {
    std::vector<SceneObject*> out;
    scene.for_each_object([&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (c->type_name() == type) out.push_back(&o);
        }
    });
    return out;
}

TEST(LevelContent, EveryLevelSelectBadgesTheLevelsThatRunAClockWithTheirLimit) {
    Loaded content;
    ASSERT_NE(content.garage, nullptr);
    for (const PackScene& p : kPacks) {
        auto scene = content.pack(p.scene);
        ASSERT_NE(scene, nullptr);
        const std::vector<SceneObject*> levels = levels_of(*scene);
        ASSERT_GE(levels.size(), 8u) << p.scene;
        std::vector<SceneObject*> selects = selects_of(*scene, p.select);
        const std::vector<SceneObject*> in_garage = selects_of(*content.garage, p.select);
        selects.insert(selects.end(), in_garage.begin(), in_garage.end());
        EXPECT_EQ(selects.size(), 2u) << p.scene << ": the pause menu's select and the garage's";
        for (const SceneObject* select : selects) {
            for (size_t i = 0; i < levels.size(); ++i) {
                const std::optional<Clock> clock = level_clock(*levels[i]);
                const std::string where = std::string(p.scene) + " level " + std::to_string(i + 1) + " in " +
                                          select->path() + (select->scene() == content.garage.get() ? " (garage)" : "");
                const SceneObject* button = select->find_child("Level" + std::to_string(i));
                ASSERT_NE(button, nullptr) << where << ": no button";
                const SceneObject* badge = button->find_child("Limit");
                if (!clock) {
                    EXPECT_TRUE(!badge || !badge->active_self()) << where << " has no clock but a limit badge";
                    continue;
                }
                ASSERT_TRUE(badge && badge->active_self()) << where << " runs a clock but has no limit badge";
                const engine::Text* t = text_of(badge->find_child("Text"));
                ASSERT_NE(t, nullptr) << where;
                EXPECT_EQ(t->text, limit_text(*clock)) << where;
            }
        }
    }
}

TEST(LevelContent, EveryLevelHasItsTitleAndAnObjectiveThatFitsOneLineAndNamesItsOwnClock) {
    Loaded content;
    const engine::ui::Font* font = engine::ui::Font::regular();
    ASSERT_NE(font, nullptr);
    engine::ui::TextLayout laid;
    const std::regex time_named(R"((\d+):(\d\d))");
    for (const PackScene& p : kPacks) {
        auto scene = content.pack(p.scene);
        ASSERT_NE(scene, nullptr);
        const std::vector<SceneObject*> levels = levels_of(*scene);
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::string where = std::string(p.scene) + " level " + std::to_string(i + 1);
            const engine::Text* title = text_of(levels[i]->find_child("Info/Level/Text"));
            const SceneObject* objective_object = levels[i]->find_child("Info/Objective/Text");
            const engine::Text* objective = text_of(objective_object);
            if (!title || !objective) {
                ADD_FAILURE() << where << " has no title or objective panel";
                continue;
            }
            EXPECT_EQ(title->text, "LEVEL " + std::to_string(i + 1)) << where;
            EXPECT_FALSE(objective->text.empty()) << where << " tells the player nothing to do";
            const auto* rect = objective_object->get_component<engine::RectTransform>();
            ASSERT_NE(rect, nullptr);
            engine::ui::layout_text(objective->bold ? *engine::ui::Font::bold() : *font, objective->text,
                                    static_cast<float>(objective->fontSize), rect->sizeDelta.x, laid);
            EXPECT_EQ(laid.line_widths.size(), 1u) << where << ": \"" << objective->text << "\" overflows its panel";
            std::smatch m;
            if (std::regex_search(objective->text, m, time_named)) {
                const std::optional<Clock> clock = level_clock(*levels[i]);
                if (!clock) {
                    ADD_FAILURE() << where << " names a time but runs no clock";
                    continue;
                }
                EXPECT_EQ(std::stoi(m[1]), clock->minutes) << where;
                EXPECT_EQ(std::stoi(m[2]), clock->seconds) << where;
            }
        }
    }
}

// What a clean finish pays (and adds to the experience), read from the level's manager.
std::vector<int> coin_rewards(const SceneObject& level, game::Pack pack) {
    std::vector<int> out;
    const SceneObject* manager = level.find_child("Manager");
    if (!manager) return out;
    for (const auto& c : manager->components()) {
        if (c->type_name().rfind("ParkingManager", 0) != 0) continue;
        for (std::string_view name : game::kParkingManagerNames[game::pack_index(pack)].coin_rewards) {
            out.push_back(field(*c, std::string(name).c_str()).get<int>());
        }
    }
    return out;
}

// Every level pays more for a clean finish than the one before it, across the packs in the
// order they are met, and less for every hit; one clean run of every level fills the
// experience bar of the statistics screen, and no more than once.
TEST(LevelContent, RewardsRiseWithDifficultyAndOneRunOfEveryLevelFillsTheExperienceBar) {
    Loaded content;
    int previous = 0, total = 0;
    std::string previous_name = "the start";
    for (const PackScene& p : kPacks) {
        auto scene = content.pack(p.scene);
        ASSERT_NE(scene, nullptr);
        const std::vector<SceneObject*> levels = levels_of(*scene);
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::string where = std::string(p.scene) + " level " + std::to_string(i + 1);
            const std::vector<int> pay = coin_rewards(*levels[i], p.pack);
            ASSERT_EQ(pay.size(), 4u) << where;
            EXPECT_GT(pay[0], previous) << where << " pays no more than " << previous_name;
            for (size_t hits = 1; hits < pay.size(); ++hits) {
                EXPECT_LT(pay[hits], pay[hits - 1]) << where << " with " << hits << " hits";
            }
            EXPECT_GE(pay[3], 0) << where;
            previous = pay[0];
            previous_name = where;
            total += pay[0];
        }
    }
    auto menu = content.pack("anamenu");
    ASSERT_NE(menu, nullptr);
    const engine::Slider* slider = nullptr;
    menu->for_each_object([&](SceneObject& o) {
        if (o.name() == "Bar" && o.parent() && o.parent()->name() == "Experience")
            slider = o.get_component<engine::Slider>();
    });
    ASSERT_NE(slider, nullptr) << "the statistics screen's experience bar";
    EXPECT_EQ(slider->maxValue, static_cast<float>(total))
        << "the experience bar's end is one clean run of every level";
}

}  // namespace
