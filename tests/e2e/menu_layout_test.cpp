// The menu screens as a player sees them on every window shape: for each screen and each of
// its panels opened through the real buttons, every control is on screen, none is covered by
// a banner or by another control, a panel that dims the screen takes every press outside it,
// every label fits its box and reads at every text size, and the keys reach exactly the controls a press reaches. Laid
// out at 4:3, 16:9, 21:9 and portrait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/kit/ads/simulated_ads.h"
#include "engine/kit/pause_menu.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/game_state/main_utility.h"
#include "game/game_state/player_options.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::SceneObject;
using engine::ui::Rect;

const glm::vec2 kShapes[] = {{960, 720}, {1280, 720}, {1680, 720}, {720, 1280}};

bool overlaps(const Rect& a, const Rect& b, float margin = 0.5f) {
    return a.min.x + margin < b.max.x && b.min.x + margin < a.max.x && a.min.y + margin < b.max.y &&
           b.min.y + margin < a.max.y;
}

bool inside(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

template <class T>
bool live(const SceneObject& o) {
    const T* c = o.get_component<T>();
    return c && c->enabled();
}

bool is_control(const SceneObject& o) {
    return live<engine::Button>(o) || live<engine::Toggle>(o) || live<engine::Slider>(o) || live<engine::Dropdown>(o);
}

bool interactable(const SceneObject& o) {
    if (const auto* b = o.get_component<engine::Button>(); b && b->enabled()) return b->interactable;
    if (const auto* t = o.get_component<engine::Toggle>(); t && t->enabled()) return t->interactable;
    if (const auto* s = o.get_component<engine::Slider>(); s && s->enabled()) return s->interactable;
    if (const auto* d = o.get_component<engine::Dropdown>(); d && d->enabled()) return d->interactable;
    return false;
}

struct Screen {
    std::string name;
    const char* scene;
    std::vector<std::string> taps;  // buttons pressed, in order, to open the panel ("key NAME":
                                    // the panel a key shows, set shown)
    std::string modal;              // the panel that dims the screen, or none
    bool pause = false;             // a level scene with its pause menu open (the modal panel)
};

// Everything a player finds wrong with a screen at one window shape, checked on the layout the
// game itself draws and hit-tests.
void check_screen(GameRun& run, const Screen& s, glm::vec2 size) {
    SCOPED_TRACE(testing::Message() << s.name << " at " << size.x << "x" << size.y);
    engine::ui::Layout layout;
    layout.build(*run.engine, size);
    const SceneObject* modal = s.modal.empty() ? nullptr : run.engine->find(s.modal);
    if (!s.modal.empty()) {
        ASSERT_TRUE(modal && modal->active_in_hierarchy()) << s.modal;
    }
    std::vector<Rect> banners;
    for (const auto& b : run.runtime->ads().shown_banners(size)) banners.push_back(b.rect);
    if (modal) {
        // Banners draw over everything, so a dimmed panel keeps clear of them.
        const int node = layout.find(modal);
        ASSERT_GE(node, 0);
        for (const Rect& b : banners)
            EXPECT_FALSE(overlaps(layout.nodes()[static_cast<size_t>(node)].rect, b)) << "a banner covers " << s.modal;
    }

    struct Reached {
        const SceneObject* object;
        Rect rect;
    };
    std::vector<Reached> reached;
    int controls = 0;
    for (const engine::ui::LayoutNode& n : layout.nodes()) {
        const SceneObject& o = *n.object;
        if (!is_control(o)) continue;
        ++controls;
        const std::string path = o.path();
        EXPECT_TRUE(n.rect.min.x >= -0.5f && n.rect.min.y >= -0.5f && n.rect.max.x <= size.x + 0.5f &&
                    n.rect.max.y <= size.y + 0.5f)
            << path << " is off the screen";
        const int top = layout.hit(n.rect.centre());
        const SceneObject* hit = top >= 0 ? layout.nodes()[static_cast<size_t>(top)].object : nullptr;
        const bool reachable = inside(hit, &o);
        if (modal && !inside(&o, modal)) {
            EXPECT_TRUE(inside(hit, modal)) << path << " can be pressed through " << s.modal;
            continue;
        }
        EXPECT_TRUE(reachable) << path << " is covered by " << (hit ? hit->path() : "nothing");
        for (const Rect& b : banners) EXPECT_FALSE(overlaps(n.rect, b)) << path << " is under a banner";
        if (reachable) reached.push_back({&o, n.rect});
    }
    EXPECT_GT(controls, 0);

    // The keys reach exactly what a press reaches (the dimmed panel's controls when one is
    // open): never a hidden, covered or off-screen control, and every one a press could use
    // except those left to the pointer (keyNavigation off).
    std::vector<int> keys;
    int cancel = -1;
    layout.key_targets(keys, cancel);
    std::set<const SceneObject*> by_keys;
    for (int k : keys) by_keys.insert(layout.nodes()[static_cast<size_t>(k)].object);
    for (const SceneObject* o : by_keys) {
        const bool pressable =
            std::any_of(reached.begin(), reached.end(), [&](const Reached& r) { return r.object == o; });
        EXPECT_TRUE(pressable) << o->path() << " takes the key focus but no press can reach it";
    }
    for (const Reached& r : reached) {
        const engine::ui::LayoutNode& n = layout.nodes()[static_cast<size_t>(layout.find(r.object))];
        if (!n.key_navigation || !interactable(*r.object)) continue;
        EXPECT_TRUE(by_keys.count(r.object)) << r.object->path() << " cannot be reached by the keys";
    }
    if (modal) {
        EXPECT_FALSE(keys.empty()) << s.modal << " has nothing the keys can press";
    }

    for (size_t i = 0; i < reached.size(); ++i) {
        for (size_t j = i + 1; j < reached.size(); ++j) {
            const Reached& a = reached[i];
            const Reached& b = reached[j];
            if (inside(a.object, b.object) || inside(b.object, a.object)) continue;
            EXPECT_FALSE(overlaps(a.rect, b.rect)) << a.object->path() << " overlaps " << b.object->path();
        }
    }
}

// Every label as drawn at one window shape and text size: no word wider than its box (it
// would break between letters), no more lines than the box holds, and, on a phone-sized screen
// or larger, never smaller than a phone held at arm's length shows legibly.
void check_labels(GameRun& run, const Screen& s, glm::vec2 size, int text_size) {
    const float scale = game::options::text_scale(text_size);
    SCOPED_TRACE(testing::Message() << s.name << " at " << size.x << "x" << size.y << ", text size " << text_size);
    const bool phone_or_larger = std::min(size.x, size.y) >= 720.0f;
    engine::ui::Layout layout;
    layout.build(*run.engine, size);
    engine::ui::TextLayout text;
    int larger = 0;
    int labels = 0;
    for (const engine::ui::LayoutNode& n : layout.nodes()) {
        const engine::Text* t = n.object->get_component<engine::Text>();
        if (!t || !t->enabled() || t->text.empty()) continue;
        const engine::ui::Font* font = t->bold ? engine::ui::Font::bold() : engine::ui::Font::regular();
        ASSERT_NE(font, nullptr);
        const float px = engine::ui::fitted_label_px(*font, *t, n.rect.size(), n.unit.y, scale);
        const std::string where = n.object->path() + " \"" + t->text + "\"";
        ++labels;
        if (px > std::round(engine::ui::label_px(t->fontSize, n.unit.y)) + 0.5f) ++larger;
        if (phone_or_larger) {
            EXPECT_GE(px, engine::ui::kMinLabelPx) << where << " is too small to read";
        }
        EXPECT_LE(engine::ui::widest_word(*font, t->text, px), n.rect.size().x + 1.0f) << where << " is cut";
        engine::ui::layout_text(*font, t->text, px, n.rect.size().x, text);
        // A line box a little taller than its letters still reads: a quarter of a line is let pass.
        if (text.line_widths.size() > 1) {
            EXPECT_LE(text.height(), n.rect.size().y + text.line_height * 0.25f) << where << " spills";
        }
    }
    // A larger text size is larger somewhere: the boxes leave it room.
    if (text_size > 0 && phone_or_larger && labels > 0) {
        EXPECT_GT(larger, 0) << "no label grew";
    }
}

void open(GameRun& run, const std::string& path) {
    SceneObject* o = run.engine->find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    auto* b = o->get_component<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->click();
    run.run(1);
}

std::vector<Screen> screens() {
    std::vector<Screen> out = {
        {"main menu", "anamenu", {}, ""},
        {"statistics", "anamenu", {"UI/Stats"}, "UI/Statistics"},
        // Escape's exit dialog over the statistics: the dialog comes first.
        {"exit over statistics", "anamenu", {"UI/Stats", "key UI/ExitMenu"}, "UI/ExitMenu"},
        {"shop", "Shop", {}, ""},
        {"settings", "Settings", {}, ""},
        {"settings progress", "Settings", {"UI/ProgressButton"}, "UI/ProgressPanel"},
        {"settings import asks",
         "Settings",
         {"UI/ProgressButton", "UI/ProgressPanel/Card/Import"},
         "UI/ProgressPanel/Confirm"},
        {"settings options", "Settings", {"UI/OptionsButton"}, "UI/OptionsPanel"},
        {"garage", "Garage", {}, ""},
        {"customize", "Garage", {"UI/Controls/MainMenu/Customize"}, ""},
        {"buy a part", "Garage", {"UI/Controls/MainMenu/Customize", "UI/Customize/Rims/Item1"}, ""},
        {"paint", "Garage", {"UI/Controls/MainMenu/Customize", "UI/Customize/TabPaint"}, ""},
        {"upgrades", "Garage", {"UI/Controls/MainMenu/Upgrade"}, ""},
        {"not enough gercek",
         "Garage",
         {"UI/Controls/MainMenu/Customize", "UI/Customize/Rims/Item11", "UI/Customize/BuyPanel/Gercek"},
         "UI/OfferGercek"},
        {"pack chooser", "Garage", {"UI/Controls/MainMenu/Levels"}, "UI/Packs/Choose"},
    };
    for (const std::string pack : {"Baslangic", "2", "3", "4", "5", "Zaman", "z", "Classic"}) {
        const std::string ls = "UI/Packs/LS" + pack;
        const std::string button = "UI/Packs/Choose/Pack" + pack;
        out.push_back({"level select " + pack, "Garage", {"UI/Controls/MainMenu/Levels", button}, ls});
        out.push_back({"play this level? " + pack,
                       "Garage",
                       {"UI/Controls/MainMenu/Levels", button, ls + "/Levels/Level0"},
                       ls + "/Confirm"});
    }
    for (const char* pack : {"Baslangic", "2", "3", "4", "5", "Day_ZamanaKarsi", "z", "Day_Car"}) {
        out.push_back({std::string("pause ") + pack, pack, {}, "", true});
        for (const char* menu : {"FinishMenu", "FailedMenu"})
            out.push_back(
                {std::string(menu) + " " + pack, pack, {std::string("key HUD/") + menu}, std::string("HUD/") + menu});
        // Driving the pack's first level: the HUD over the car's own controls.
        out.push_back({std::string("driving ") + pack, pack, {}, ""});
    }
    return out;
}

// "play this level? z" -> "play_this_level_z": one CTest case per screen, run side by side.
std::string case_name(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        if (c == ' ') out += '_';
    }
    return out;
}

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

class EveryScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(EveryScreen, FitsEveryWindowShapeAndTakesItsOwnPresses) {
    const Screen& s = GetParam();
    GameRun run(e2e::temp_prefs("menu_layout_" + case_name(s.name)));
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    ASSERT_TRUE(run.start(s.scene));
    run.runtime->ads().simulation().banners = true;  // the layout keeps clear of them where they show
    run.runtime->ads().simulation().load_delay = 0.02f;
    run.run(5);
    for (const std::string& tap : s.taps) {
        if (tap.rfind("key ", 0) == 0) {
            run.engine->find(tap.substr(4))->set_active(true);
            run.run(1);
        } else {
            open(run, tap);
        }
    }
    Screen shown = s;
    if (s.pause) {
        auto* pause = run.engine->find_first<engine::kit::PauseMenu>();
        ASSERT_NE(pause, nullptr);
        pause->open();
        run.run(1);
        ASSERT_NE(pause->menu.get(), nullptr);
        shown.modal = pause->menu.get()->path();
    }
    for (glm::vec2 size : kShapes) check_screen(run, shown, size);
    for (glm::vec2 size : kShapes) {
        for (int text_size = 0; text_size <= 2; ++text_size) check_labels(run, shown, size, text_size);
    }
    // The HUD also in a small portrait window (a phone's browser may give 405x720): its labels
    // shrink to fit rather than breaking "LAMP" or spilling the objective out of its panel.
    if (s.name.rfind("driving", 0) == 0) {
        for (int text_size = 0; text_size <= 2; ++text_size) check_labels(run, shown, {405, 720}, text_size);
    }
}

INSTANTIATE_TEST_SUITE_P(MenuLayout, EveryScreen, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<Screen>& i) { return case_name(i.param.name); });

TEST(MenuLayoutEndToEnd, EachPacksBackButtonClosesItsOwnLevelSelect) {
    GameRun run(e2e::temp_prefs("menu_pack_back"));
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    ASSERT_TRUE(run.start("Garage"));
    run.run(3);
    auto shown = [&](const std::string& path) {
        const SceneObject* o = run.engine->find(path);
        return o && o->active_in_hierarchy();
    };
    open(run, "UI/Controls/MainMenu/Levels");
    for (const std::string pack : {"Baslangic", "2", "3", "4", "5", "Zaman", "z", "Classic"}) {
        SCOPED_TRACE(pack);
        const std::string ls = "UI/Packs/LS" + pack;
        open(run, "UI/Packs/Choose/Pack" + pack);
        EXPECT_TRUE(shown(ls));
        EXPECT_FALSE(shown("UI/Packs/Choose"));
        open(run, ls + "/Back");
        EXPECT_FALSE(shown(ls)) << "BACK leaves the pack's levels on screen";
        EXPECT_TRUE(shown("UI/Packs/Choose"));
    }
}

// A slider draws its own track, fill and knob; an image inside it hides them, so the value the
// player drags to never shows (as the volume slider's full-width "fill" did).
TEST(MenuLayoutEndToEnd, NoSliderInTheContentIsCoveredByAnImageOfItsOwn) {
    using nlohmann::json;
    int sliders = 0;
    const std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& file) {
        if (!o.is_object()) return;
        bool slider = false;
        for (const json& c : o.value("components", json::array())) slider = slider || c.value("type", "") == "Slider";
        if (slider) {
            ++sliders;
            bool covered = false;
            const std::function<void(const json&)> child_images = [&](const json& ch) {
                for (const json& c : ch.value("components", json::array()))
                    covered = covered || c.value("type", "") == "Image";
                for (const json& g : ch.value("children", json::array())) child_images(g);
            };
            for (const json& ch : o.value("children", json::array())) child_images(ch);
            EXPECT_FALSE(covered) << file << ": slider " << o.value("name", "?");
        }
        for (const json& ch : o.value("children", json::array())) walk(ch, file);
        for (const json& ch : o.value("objects", json::array())) walk(ch, file);
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(e2e::content_dir())) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const json doc = json::parse(in, nullptr, false);
        walk(doc, entry.path().string());
    }
    EXPECT_GE(sliders, 3) << "the volume, loading and experience sliders";
}

// CUSTOMIZE and UPGRADE act only on a car the player owns: on any other they are covered
// (dimmed, with a lock) until the car is bought, so a press never silently does nothing.
TEST(MenuLayoutEndToEnd, CustomizeAndUpgradeAreCoveredUntilTheCarOnDisplayIsOwned) {
    GameRun run(e2e::temp_prefs("menu_unowned_car"));
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    ASSERT_TRUE(run.start("Garage"));
    run.run(3);
    auto pressable = [&](const char* path) {
        engine::ui::Layout layout;
        layout.build(*run.engine, {1280, 720});
        const SceneObject* button = run.engine->find(path);
        const int node = layout.find(button);
        if (node < 0) return false;
        const int top = layout.hit(layout.nodes()[static_cast<size_t>(node)].rect.centre());
        return top >= 0 && inside(layout.nodes()[static_cast<size_t>(top)].object, button);
    };
    const char* customize = "UI/Controls/MainMenu/Customize";
    const char* upgrade = "UI/Controls/MainMenu/Upgrade";
    EXPECT_TRUE(pressable(customize));
    EXPECT_TRUE(pressable(upgrade));
    open(run, "UI/Controls/SelectButtons/Next");  // car 1, not owned
    EXPECT_FALSE(pressable(customize));
    EXPECT_FALSE(pressable(upgrade));
    open(run, "UI/Controls/SelectButtons/Buy");
    ASSERT_EQ(run.prefs.get_int("Car1"), 3);
    EXPECT_TRUE(pressable(customize));
    EXPECT_TRUE(pressable(upgrade));
}

}  // namespace
