#include "engine/kit/pause_menu.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_module.h"

namespace engine::kit {

void PauseMenu::open() {
    open_ = true;
    if (SceneObject* m = menu.get()) m->set_active(true);
    for (const ObjectRef& r : hideWhileOpen) {
        if (SceneObject* o = r.get()) o->set_active(false);
    }
    engine().time().time_scale = 0.0f;
}

void PauseMenu::resume() {
    // Always back to normal speed, even if the menu was never opened: a level reloaded from
    // the menu must not start paused.
    open_ = false;
    if (SceneObject* m = menu.get()) m->set_active(false);
    for (const ObjectRef& r : hideWhileOpen) {
        if (SceneObject* o = r.get()) o->set_active(true);
    }
    engine().time().time_scale = 1.0f;
}

bool PauseMenu::blocked() const {
    for (const ObjectRef& r : blockedBy) {
        if (const SceneObject* o = r.get(); o && o->active_in_hierarchy()) return true;
    }
    return false;
}

void PauseMenu::update() {
    const Input& in = engine().input();
    // Escape that closed a dialog of the level (its cancel button) does not pause as well.
    const bool taken = engine().ui() && engine().ui()->back_taken();
    if (keyboardToggle && ((in.key_down(Key::Escape) && !taken) || in.key_down(Key::P)) && !blocked()) {
        toggle();
    } else if (pauseOnFocusLoss && in.focus_lost() && !open_ && !blocked()) {
        open();
    }
}

void PauseMenu::toggle() {
    if (open_) {
        resume();
    } else {
        open();
    }
}

}  // namespace engine::kit
