#include "game/progression/scene_change.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/scene/scene_manager.h"

namespace game {
namespace {
constexpr float kNormalSpeed = 1.0f;

bool unpause_if(engine::Engine& eng, bool accepted) {
    if (accepted) eng.time().time_scale = kNormalSpeed;
    return accepted;
}
}  // namespace

bool change_scene(engine::Engine& eng, std::string_view name) {
    return unpause_if(eng, eng.scenes().load_scene(name));
}

bool change_scene(engine::Engine& eng, int build_index) {
    return unpause_if(eng, eng.scenes().load_scene(build_index));
}

bool reload_active_scene(engine::Engine& eng) {
    // A copy: the name belongs to the scene that is about to be replaced.
    const std::string current = eng.active_scene_name();
    return change_scene(eng, current);
}

}  // namespace game
