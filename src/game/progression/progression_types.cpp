/*
 * Gathers the progression components into a single registration call, passing the same type
 * registry on to each group's own register function. It keeps no state of its own.
 */
#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/progression/city_map.h"
#include "game/progression/level_loader.h"
#include "game/progression/level_select.h"
#include "game/progression/level_yukleme_ekrani.h"
#include "game/progression/links.h"
#include "game/progression/load_manager.h"
#include "game/progression/loading_ekrani.h"
#include "game/progression/main_menu.h"
#include "game/progression/mute_manager.h"
#include "game/progression/pause_panel.h"
#include "game/progression/run_viewer.h"
#include "game/progression/sahne_menajeri.h"
#include "game/progression/scene_buttons.h"
#include "game/progression/start_cover.h"
#include "game/progression/text_translator.h"

namespace game {

// A new progression component group needs its register call added here: the register functions are
// what tie a class to its type name, fields and ops, as register_main_menu does for "MainMenu".
void register_progression_types(engine::TypeRegistry& reg) {
    register_level_selects(reg);
    register_level_loaders(reg);
    register_sahne_menajeri(reg);
    register_level_yukleme_ekrani(reg);
    register_load_manager(reg);
    register_loading_ekrani(reg);
    register_start_cover(reg);
    register_main_menu(reg);
    register_mute_manager(reg);
    register_text_translator(reg);
    register_links(reg);
    register_pause_panel(reg);
    register_scene_buttons(reg);
    register_city_map(reg);
    register_run_viewer(reg);
}

}  // namespace game
