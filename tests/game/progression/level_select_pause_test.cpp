#include <gtest/gtest.h>

#include <string>

#include "engine/kit/pause_menu.h"
#include "game/progression/level_select.h"
#include "progression_fixture.h"

namespace game::test {
namespace {

// A level scene whose pause menu "Pause" (panel "Pause/Menu") holds pack 2's in-level panel.
// With `with_menu` false the panel sits in a plain object instead.
std::string level_scene(bool with_menu) {
    const std::string holder = with_menu ? R"("components": [{"type": "PauseMenu", "menu": "Pause/Menu"}],)" : "";
    return R"([{"name": "Dialog", "active": false},
               {"name": "Pause", )" +
           holder + R"( "children": [
                 {"name": "Menu", "active": false, "children": [
                   {"name": "Panel", "components": [{"type": "LevelSelect2",
                     "selectDialog": "Dialog", "inGarage": false, "levelName": "Garage"}]}]}]}])";
}

class LevelSelectInLevelTest : public ProgressionTest {
protected:
    // Enters the level scene and pauses it with its menu open.
    LevelSelect2* paused_panel(bool with_menu) {
        prefs.set_int("Level2", 4);
        write_scene("Level", level_scene(with_menu));
        enter("Level");
        frames(1);
        if (auto* menu = component<engine::kit::PauseMenu>("Pause")) menu->open();
        eng->time().time_scale = 0.0f;
        at("Pause/Menu")->set_active(true);  // the panel starts when the menu first shows
        frames(1);
        return component<LevelSelect2>("Pause/Menu/Panel");
    }
};

TEST_F(LevelSelectInLevelTest, ConfirmReloadsTheSameSceneUnpausedWithTheChoice) {
    for (bool with_menu : {true, false}) {
        SCOPED_TRACE(with_menu ? "inside a pause menu" : "no pause menu among the parents");
        LevelSelect2* panel = paused_panel(with_menu);
        ASSERT_NE(panel, nullptr);
        const engine::Handle<LevelSelect2> old_panel(panel);
        panel->SelectLevel(3);
        panel->SelectLevelNow();
        if (with_menu) {
            EXPECT_FALSE(component<engine::kit::PauseMenu>("Pause")->is_open());
        }
        frames(1);

        EXPECT_EQ(prefs.get_int("tepu2"), 3);
        EXPECT_EQ(eng->active_scene_name(), "Level");  // not levelName: that is the garage copy's
        EXPECT_FALSE(old_panel);                       // a fresh scene, rebuilt from the store
        EXPECT_FLOAT_EQ(eng->time().time_scale, 1.0f);
        const double before = eng->time().time;
        frames(1);
        EXPECT_GT(eng->time().time, before);  // game time runs in the reloaded level
    }
}

}  // namespace
}  // namespace game::test
