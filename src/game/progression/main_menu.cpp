/*
 * Main-menu button handlers. The loading cover, if one is set, is switched on before the scene
 * change is requested, so it is already up when the new scene replaces the menu.
 */
#include "game/progression/main_menu.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "game/progression/scene_change.h"

namespace game {

void MainMenu::LoadLevel(const std::string& name) {
    if (auto* cover = Loading.get()) cover->set_active(true);
    change_scene(engine(), name);
}

void MainMenu::Exit() {
    engine().request_quit();
}

void register_main_menu(engine::TypeRegistry& reg) {
    reg.add<MainMenu>("MainMenu")
        .field("Loading", &MainMenu::Loading)
        .op("LoadLevel", &MainMenu::LoadLevel)
        .op("Exit", &MainMenu::Exit);
}

}  // namespace game
