// Plain scene changes made by menu and pause-panel buttons.
//
// The game speed is global and outlives scene loads, so a button that leaves a paused level
// (retry, main menu, another level from the pause panel) would otherwise start the next scene
// frozen. A scene change accepted here therefore also sets the speed back to normal; a refused
// one (a scene the build does not hold, logged by the engine) changes nothing.
#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace game {

bool change_scene(engine::Engine& eng, std::string_view name);
bool change_scene(engine::Engine& eng, int build_index);
// The active scene again, by its own name.
bool reload_active_scene(engine::Engine& eng);

}  // namespace game
