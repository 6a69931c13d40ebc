/*
 * Swaps a menu button for a progress panel while a scene loads. LoadLevel does the swap and starts
 * show_progress, which feeds the load's progress to show once per frame and undoes the swap if the
 * load fails. The panel, bar, label and button are each optional.
 */
#include "game/progression/sahne_menajeri.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/progression/progress_text.h"

namespace game {

void sahneMenajeri::awake() {
    if (auto* panel = progressPanel.get()) panel->set_active(false);
}

void sahneMenajeri::LoadLevel(const std::string& levelName) {
    if (auto* panel = progressPanel.get()) panel->set_active(true);
    // With the button hidden, the player cannot press it again and start a second load.
    if (auto* button = buttonn.get()) button->object().set_active(false);
    start_routine(show_progress(engine().scenes().load_scene_async(levelName)));
}

engine::Routine sahneMenajeri::show_progress(std::shared_ptr<engine::AsyncLoad> load) {
    // Ends on failure as well as success, and the code after the loop tells the two apart. The
    // progress is not shown once more after the loop.
    while (!load->is_done && !load->failed) {
        show(load->progress);
        co_await engine::wait_next_frame();
    }
    if (load->failed) {
        // The scene is not in the build (the engine has logged it): give the menu back
        // instead of leaving the player in front of a bar that never moves.
        if (auto* panel = progressPanel.get()) panel->set_active(false);
        if (auto* button = buttonn.get()) button->object().set_active(true);
    }
}

void sahneMenajeri::show(float progress) {
    // Bar and label share the clamped value, so they agree: 0.3 fills 30% of the bar and reads
    // "30%".
    const float p = std::clamp(progress, 0.0f, 1.0f);
    if (auto* bar = progressBar.get()) bar->set_value(p);
    if (auto* label = progressValue.get()) label->text = rounded_percent_text(p);
}

void register_sahne_menajeri(engine::TypeRegistry& reg) {
    reg.add<sahneMenajeri>("sahneMenajeri")
        .field("progressPanel", &sahneMenajeri::progressPanel)
        .field("progressBar", &sahneMenajeri::progressBar)
        .field("progressValue", &sahneMenajeri::progressValue)
        .field("buttonn", &sahneMenajeri::buttonn)
        .op("LoadLevel", &sahneMenajeri::LoadLevel);
}

}  // namespace game
