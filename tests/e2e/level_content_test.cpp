// The levels as the shipped content has them, loaded: no two share a route or a layout (a
// mirror image included); every level has its title and an objective that fits its panel on
// one line; an objective that names a time names the level's own clock; every level select
// (the pause menu's and the garage's) badges exactly the levels that run a clock, with that
// clock's limit; and what the levels pay rises with their difficulty.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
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
#include "game/vehicle/autopilot.h"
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

// A level as its course: the route the autopilot proves it with and the obstacles that line
// it, both in the frame of the car at the start (x to its right, z ahead).
struct Course {
    std::string name;
    std::vector<glm::vec2> route;  // the start and every route point, resampled evenly
    float length = 0.0f;
    std::vector<int> gears;  // the gears in the order the route uses them
    std::vector<glm::vec2> obstacles;
    glm::vec2 bay{0.0f};
};

constexpr int kRouteSamples = 30;

std::vector<glm::vec2> resample(const std::vector<glm::vec2>& p, float& length) {
    std::vector<float> at{0.0f};
    for (size_t i = 1; i < p.size(); ++i) at.push_back(at.back() + glm::distance(p[i - 1], p[i]));
    length = at.back();
    std::vector<glm::vec2> out;
    size_t seg = 1;
    for (int k = 0; k < kRouteSamples; ++k) {
        const float t = length * static_cast<float>(k) / (kRouteSamples - 1);
        while (seg + 1 < p.size() && at[seg] < t) ++seg;
        const float span = std::max(at[seg] - at[seg - 1], 1e-6f);
        out.push_back(glm::mix(p[seg - 1], p[seg], std::clamp((t - at[seg - 1]) / span, 0.0f, 1.0f)));
    }
    return out;
}

std::optional<Course> course_of(const SceneObject& level, const std::string& name) {
    const SceneObject* start = level.find_child("CarSpawn");
    if (!start) start = level.find_child("Car");
    const SceneObject* route_object = level.find_child("Route");
    const SceneObject* bay = level.find_child("Bay");
    if (!start || !route_object || !bay) return std::nullopt;
    const auto* pilot = route_object->get_component<game::Autopilot>();
    if (!pilot || pilot->route.empty()) return std::nullopt;
    const glm::vec3 origin = start->transform().position();
    const glm::vec3 ahead = start->transform().rotation() * glm::vec3(0, 0, 1);
    const glm::vec2 fwd = glm::normalize(glm::vec2(ahead.x, ahead.z));
    const glm::vec2 right(fwd.y, -fwd.x);
    auto local = [&](const glm::vec3& world) {
        const glm::vec2 d(world.x - origin.x, world.z - origin.z);
        return glm::vec2(glm::dot(d, right), glm::dot(d, fwd));
    };
    Course c;
    c.name = name;
    std::vector<glm::vec2> points{glm::vec2(0.0f)};
    const glm::mat4 frame = route_object->transform().local_to_world();
    for (const glm::vec3& p : pilot->route) {
        points.push_back(local(glm::vec3(frame * glm::vec4(p.x, 0.0f, p.y, 1.0f))));
        const int gear = p.z > 0.5f ? 1 : 0;
        if (c.gears.empty() || c.gears.back() != gear) c.gears.push_back(gear);
    }
    c.route = resample(points, c.length);
    for (const char* group : {"Obstacles", "Props"}) {
        if (const SceneObject* g = level.find_child(group)) {
            for (const auto& o : g->children()) c.obstacles.push_back(local(o->transform().position()));
        }
    }
    c.bay = local(bay->transform().position());
    return c;
}

glm::vec2 mirrored(glm::vec2 p, bool mirror) {
    return mirror ? glm::vec2(-p.x, p.y) : p;
}

// Two routes are one when they use the gears in the same order, are about as long, and their
// resampled points lie within 0.9 m of each other on average, mirrored or not.
bool same_route(const Course& a, const Course& b, float& apart) {
    apart = 1e9f;
    if (a.gears != b.gears || std::abs(a.length - b.length) > 0.2f * std::max(a.length, b.length)) return false;
    for (bool mirror : {false, true}) {
        float sum = 0.0f;
        for (int k = 0; k < kRouteSamples; ++k) sum += glm::distance(a.route[k], mirrored(b.route[k], mirror));
        apart = std::min(apart, sum / kRouteSamples);
    }
    return apart < 0.9f;
}

// Two layouts are one when the bays stand within 1.5 m and seven in ten obstacles of each
// have one of the other within 0.6 m, mirrored or not.
bool same_layout(const Course& a, const Course& b) {
    if (a.obstacles.empty() || b.obstacles.empty()) return false;
    for (bool mirror : {false, true}) {
        if (glm::distance(a.bay, mirrored(b.bay, mirror)) > 1.5f) continue;
        auto matched = [&](const std::vector<glm::vec2>& from, const std::vector<glm::vec2>& to, bool m_from,
                           bool m_to) {
            int hits = 0;
            for (const glm::vec2& p : from) {
                for (const glm::vec2& q : to) {
                    if (glm::distance(mirrored(p, m_from), mirrored(q, m_to)) < 0.6f) {
                        ++hits;
                        break;
                    }
                }
            }
            return static_cast<float>(hits) / static_cast<float>(from.size());
        };
        if (matched(a.obstacles, b.obstacles, false, mirror) >= 0.7f &&
            matched(b.obstacles, a.obstacles, mirror, false) >= 0.7f)
            return true;
    }
    return false;
}

TEST(LevelContent, NoTwoLevelsShareARouteOrALayoutMirroredOrNot) {
    Loaded content;
    std::vector<Course> courses;
    for (const PackScene& p : kPacks) {
        auto scene = content.pack(p.scene);
        ASSERT_NE(scene, nullptr);
        const std::vector<SceneObject*> levels = levels_of(*scene);
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::string name = std::string(p.scene) + " level " + std::to_string(i + 1);
            std::optional<Course> c = course_of(*levels[i], name);
            if (!c) {
                ADD_FAILURE() << name << " has no start, route or bay to compare";
                continue;
            }
            courses.push_back(std::move(*c));
        }
    }
    EXPECT_GE(courses.size(), 66u);
    for (size_t i = 0; i < courses.size(); ++i) {
        for (size_t j = i + 1; j < courses.size(); ++j) {
            float apart = 0.0f;
            EXPECT_FALSE(same_route(courses[i], courses[j], apart))
                << courses[i].name << " and " << courses[j].name << " drive one route (" << apart << " m apart)";
            EXPECT_FALSE(same_layout(courses[i], courses[j]))
                << courses[i].name << " and " << courses[j].name << " share their layout";
        }
    }
}

// The comparison itself, on small courses: a copy, its mirror image and a copy with a longer
// straight are caught; a different bend is not.
TEST(LevelContent, TheCourseComparisonCatchesCopiesAndMirrorsButNotADifferentBend) {
    auto make = [](std::vector<glm::vec2> pts, std::vector<glm::vec2> obstacles) {
        Course c;
        pts.insert(pts.begin(), glm::vec2(0.0f));
        c.route = resample(pts, c.length);
        c.gears = {0};
        c.obstacles = std::move(obstacles);
        c.bay = c.route.back();
        return c;
    };
    const Course side_bay = make({{0, 14}, {3, 23}, {9.5f, 24}}, {{-2.6f, 4}, {2.6f, 4}, {-2.6f, 8}, {2.6f, 8}});
    const Course mirror = make({{0, 14}, {-3, 23}, {-9.5f, 24}}, {{2.6f, 4}, {-2.6f, 4}, {2.6f, 8}, {-2.6f, 8}});
    const Course longer = make({{0, 15}, {3, 24}, {9.5f, 25}}, {{-2.6f, 5}, {2.6f, 5}});
    const Course bend = make({{0, 6}, {6, 14}, {6, 26}}, {{-2.6f, 4}, {2.6f, 4}, {-2.6f, 8}, {2.6f, 8}});
    float apart = 0.0f;
    EXPECT_TRUE(same_route(side_bay, mirror, apart));
    EXPECT_TRUE(same_layout(side_bay, mirror));
    EXPECT_TRUE(same_route(side_bay, longer, apart));
    EXPECT_FALSE(same_route(side_bay, bend, apart)) << apart;
    EXPECT_FALSE(same_layout(side_bay, bend)) << "the bays stand apart";
}

}  // namespace
