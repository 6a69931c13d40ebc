// The menus played with the keyboard alone, from the main menu into a level and back: Tab to
// the control (the ring shows where the focus is), Return to press it, Escape to go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_frame.h"
#include "engine/input/keys.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"
#include "game/parking/parking_manager.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::Key;

struct Player {
    GameRun& run;

    void press(Key k, bool shift = false) {
        engine::InputFrame down;
        down.dt = 0.02f;
        down.keys_down.set(static_cast<size_t>(k));
        down.keys.set(static_cast<size_t>(k));
        if (shift) down.keys.set(static_cast<size_t>(Key::LeftShift));
        engine::InputFrame up;
        up.dt = 0.02f;
        up.keys_up.set(static_cast<size_t>(k));
        run.input.set_frames({down, up});
        run.run(2);
    }
    void wait(int frames) {
        run.input.set_frames({});
        run.run(frames);
    }
    engine::UiModule& ui() { return *run.engine->ui(); }
    std::string focused() {
        engine::Component* c = ui().focused();
        return c && ui().focus_shown() ? c->object().path() : "";
    }
    // Tab until the ring is on `path` (a player reads the ring), then Return.
    void choose(const std::string& path) {
        for (int i = 0; i < 80 && focused() != path; ++i) press(Key::Tab);
        ASSERT_EQ(focused(), path) << "Tab never reaches it";
        press(Key::Return);
        wait(2);
    }
    bool shown(const std::string& path) {
        const engine::SceneObject* o = run.engine->find(path);
        return o && o->active_in_hierarchy();
    }
    void until_scene(const std::string& name) {
        for (int i = 0; i < 300 && run.engine->active_scene_name() != name; ++i) wait(1);
        ASSERT_EQ(run.engine->active_scene_name(), name);
        wait(5);
    }
    // The controls in the order Tab visits them once round the ring, which comes back to
    // where it started.
    std::vector<std::string> tab_order() {
        press(Key::Tab);
        const std::string start = focused();
        std::vector<std::string> seen{start};
        for (int i = 0; i < 200; ++i) {
            press(Key::Tab);
            if (focused() == start) break;
            seen.push_back(focused());
        }
        EXPECT_EQ(focused(), start) << "Tab does not come round";
        return seen;
    }
    std::set<std::string> tab_round() {
        const std::vector<std::string> order = tab_order();
        return {order.begin(), order.end()};
    }
};

TEST(MenuKeysEndToEnd, FromTheMainMenuIntoALevelAndBackByKeysAlone) {
    const std::string prefs = e2e::temp_prefs("menu_keys_journey");
    e2e::first_start(prefs);
    GameRun run(prefs);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("anamenu"));
    Player p{run};
    p.wait(5);

    // Statistics and back; Escape on the bare menu asks to leave, and Escape again stays.
    p.choose("UI/Stats");
    EXPECT_TRUE(p.shown("UI/Statistics"));
    p.press(Key::Escape);
    EXPECT_FALSE(p.shown("UI/Statistics"));
    EXPECT_FALSE(p.shown("UI/ExitMenu")) << "the Escape that closed a panel also opened the exit dialog";
    p.press(Key::Escape);
    EXPECT_TRUE(p.shown("UI/ExitMenu"));
    EXPECT_EQ(p.tab_round(), (std::set<std::string>{"UI/ExitMenu/Yes", "UI/ExitMenu/No"}))
        << "the dialog takes the focus whole";
    p.press(Key::Escape);
    EXPECT_FALSE(p.shown("UI/ExitMenu"));

    // The settings screen: every control comes round under Tab, Escape is its MENU button.
    p.choose("UI/Settings");
    p.until_scene("Settings");
    const std::vector<std::string> order = p.tab_order();
    const std::set<std::string> settings(order.begin(), order.end());
    EXPECT_EQ(settings.size(), order.size()) << "Tab visits a control twice";
    EXPECT_GE(settings.size(), 8u) << "the settings lists reach the keys";
    EXPECT_EQ(settings.size(), p.ui().focusable().size());
    // Tab goes down each column before the next one, not across the three row by row.
    const auto at = [&](const std::string& path) {
        const auto it = std::find(order.begin(), order.end(), path);
        EXPECT_NE(it, order.end()) << path << " is never reached";
        return it - order.begin();
    };
    const std::vector<std::vector<std::string>> columns = {
        {"UI/AmbientSound", "UI/Shaft", "UI/ColorGrading", "UI/Bloom", "UI/ShowFPS", "UI/VSync", "UI/DrivingControls"},
        {"UI/QualityRow/Quality", "UI/TexturesRow/Textures", "UI/AntiAliasingRow/AntiAliasing",
         "UI/ResolutionRow/Resolution", "UI/FrameRate"},
        {"UI/Volume", "UI/FullScreen", "UI/ScreenModeRow/ScreenMode", "UI/Wheel", "UI/Arrows", "UI/Tilt"},
    };
    const auto start = at("UI/Back");
    const auto after_back = [&](const std::string& path) { return (at(path) - start + order.size()) % order.size(); };
    size_t last = 0;
    for (const auto& column : columns) {
        for (const std::string& path : column) {
            EXPECT_GT(after_back(path), last) << path << " comes out of its column's turn";
            last = after_back(path);
        }
    }
    // ACCESS AND ASSISTS: the accessibility column, then the assists, then CLOSE; Return ticks
    // a box and saves it at once, Escape closes the panel.
    p.choose("UI/OptionsButton");
    ASSERT_TRUE(p.shown("UI/OptionsPanel"));
    const std::vector<std::string> panel = p.tab_order();
    const std::vector<std::string> panel_order = {
        "UI/OptionsPanel/Card/ColourBlind",   "UI/OptionsPanel/Card/CameraMotion",  "UI/OptionsPanel/Card/TextSize",
        "UI/OptionsPanel/Card/SpeedSteering", "UI/OptionsPanel/Card/TrailerAssist", "UI/OptionsPanel/Card/ParkingGuide",
        "UI/OptionsPanel/Card/Close",
    };
    const auto first = std::find(panel.begin(), panel.end(), panel_order[0]);
    ASSERT_NE(first, panel.end());
    std::vector<std::string> from_first(first, panel.end());
    from_first.insert(from_first.end(), panel.begin(), first);
    EXPECT_EQ(from_first, panel_order) << "the panel's controls in the order Tab takes them";
    const int colour_blind = run.prefs.get_int("ColourBlind");
    p.choose("UI/OptionsPanel/Card/ColourBlind");
    EXPECT_NE(run.prefs.get_int("ColourBlind"), colour_blind) << "Return on the box saved nothing";
    p.choose("UI/OptionsPanel/Card/ColourBlind");
    EXPECT_EQ(run.prefs.get_int("ColourBlind"), colour_blind);
    p.press(Key::Escape);
    EXPECT_FALSE(p.shown("UI/OptionsPanel")) << "Escape does not close the panel";

    p.press(Key::Escape);
    p.until_scene("anamenu");

    // The garage, its pack chooser and a level select; Escape takes back one step at a time.
    p.choose("UI/Play");
    p.until_scene("Garage");
    p.choose("UI/Controls/MainMenu/Levels");
    ASSERT_TRUE(p.shown("UI/Packs/Choose"));
    p.choose("UI/Packs/Choose/PackBaslangic");
    ASSERT_TRUE(p.shown("UI/Packs/LSBaslangic"));
    p.choose("UI/Packs/LSBaslangic/Levels/Level0");
    ASSERT_TRUE(p.shown("UI/Packs/LSBaslangic/Confirm"));
    p.press(Key::Escape);
    EXPECT_FALSE(p.shown("UI/Packs/LSBaslangic/Confirm"));
    EXPECT_TRUE(p.shown("UI/Packs/LSBaslangic"));
    p.choose("UI/Packs/LSBaslangic/Levels/Level0");
    p.choose("UI/Packs/LSBaslangic/Confirm/Yes");
    p.until_scene("Baslangic");

    // Driving: the arrows steer the car and never move a ring over the HUD or the pedals.
    p.press(Key::Left);
    p.press(Key::Return);
    EXPECT_EQ(p.focused(), "");
    // The guide button's key: G shows the arrow over the bay and hides it again.
    const auto* manager = run.engine->find_first<game::ParkingManagerBaslangic>();
    ASSERT_TRUE(manager && manager->Helper.get());
    const bool arrow = manager->Helper.get()->active_self();
    p.press(Key::G);
    EXPECT_NE(manager->Helper.get()->active_self(), arrow) << "G does what the guide button does";
    p.press(Key::G);
    EXPECT_EQ(manager->Helper.get()->active_self(), arrow);
    p.press(Key::Escape);
    EXPECT_EQ(run.engine->time().time_scale, 0.0f) << "Escape pauses";
    p.press(Key::G);
    EXPECT_EQ(manager->Helper.get()->active_self(), arrow) << "G does nothing under the pause menu";
    EXPECT_FALSE(p.ui().focusable().empty());
    p.press(Key::Escape);
    EXPECT_EQ(run.engine->time().time_scale, 1.0f) << "and resumes";
}

}  // namespace
