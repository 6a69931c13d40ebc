/*
 * Thin button handlers that pass a scene name or build index to change_scene or
 * reload_active_scene. Going through those helpers matters: an accepted change also returns the
 * game speed to normal, so the buttons work from a paused level. The handlers ignore the result,
 * and a refused change leaves the current scene running.
 */
#include "game/progression/scene_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/kit/localization.h"
#include "game/progression/scene_change.h"

namespace game {
namespace {
constexpr int kStartupSceneIndex = 0;
constexpr int kFirstSceneIndex = 1;
}  // namespace

void bolumTekrar::RestartGame() {
    reload_active_scene(engine());
}

void anamenuDon::NextLevelButton(int index) {
    change_scene(engine(), index);
}
void anamenuDon::NextLevelButton(const std::string& levelName) {
    change_scene(engine(), levelName);
}

void levelsecim::NextLevelButton(const std::string& levelName) {
    change_scene(engine(), levelName);
}

void sahneyiYenile::sahneYenile() {
    change_scene(engine(), kStartupSceneIndex);
}

void SceneUI::start() {
    engine::log::info(engine().localization().text("HELLO"));
}

void SceneUI::SwitchScene() {
    // From index 0 this asks for 1; from index 1 or 5 it asks for 0.
    change_scene(engine(), engine().active_scene_index() == kStartupSceneIndex ? kFirstSceneIndex : kStartupSceneIndex);
}

// NextLevelButton is overloaded in anamenuDon, so its address is ambiguous until a cast names the
// signature. Without the casts the two op calls would not compile.
void register_scene_buttons(engine::TypeRegistry& reg) {
    reg.add<bolumTekrar>("bolumTekrar").op("RestartGame", &bolumTekrar::RestartGame);
    // Both forms under one name: a binding picks the one that matches its argument.
    reg.add<anamenuDon>("anamenuDon")
        .op("NextLevelButton", static_cast<void (anamenuDon::*)(int)>(&anamenuDon::NextLevelButton))
        .op("NextLevelButton", static_cast<void (anamenuDon::*)(const std::string&)>(&anamenuDon::NextLevelButton));
    reg.add<levelsecim>("levelsecim").op("NextLevelButton", &levelsecim::NextLevelButton);
    reg.add<sahneyiYenile>("sahneyiYenile").op("sahneYenile", &sahneyiYenile::sahneYenile);
    reg.add<SceneUI>("SceneUI").op("SwitchScene", &SceneUI::SwitchScene);
}

}  // namespace game
