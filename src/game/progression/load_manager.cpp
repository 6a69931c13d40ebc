/*
 * Starts the background load of the first scene and runs a routine beside it that copies the
 * load's progress to the bar once per frame.
 */
#include "game/progression/load_manager.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"

namespace game {
namespace {
constexpr int kFirstSceneIndex = 1;  // the scene the start-up scene opens
}  // namespace

void loadManager::start() {
    start_routine(show_progress(engine().scenes().load_scene_async(kFirstSceneIndex)));
}

// `load` is taken by value so the suspended routine keeps its own share of it.
engine::Routine loadManager::show_progress(std::shared_ptr<engine::AsyncLoad> load) {
    // Testing `failed` too ends the routine when a load can never become done.
    while (!load->is_done && !load->failed) {
        if (auto* bar = progressBar.get()) bar->set_value(load->progress);
        co_await engine::wait_next_frame();
    }
}

void register_load_manager(engine::TypeRegistry& reg) {
    reg.add<loadManager>("loadManager").field("progressBar", &loadManager::progressBar);
}

}  // namespace game
