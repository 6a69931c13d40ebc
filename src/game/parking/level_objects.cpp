/*
 * The object helpers look up their handle or tag on each call and act only if it resolves, so
 * nothing is kept between calls. A missing menu, label or controls object is passed over silently;
 * a missing canvas or player body logs a warning that names the caller. The clock helper touches
 * only the two numbers passed to it.
 */
#include "game/parking/level_objects.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"

namespace game {

void set_shown(const engine::ObjectRef& target, bool shown) {
    if (engine::SceneObject* o = target.get()) o->set_active(shown);
}

void set_label_shown(const engine::Handle<engine::Text>& label, bool shown) {
    if (engine::Text* t = label.get()) t->object().set_active(shown);
}

void set_label(const engine::Handle<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

void disable_controls_canvas(const engine::ObjectRef& controls, std::string_view who) {
    engine::SceneObject* o = controls.get();
    if (!o) return;
    if (auto* canvas = o->get_component<engine::Canvas>()) {
        canvas->set_enabled(false);
    } else {
        engine::log::warning(std::string(who) + ": the on-screen controls '" + o->name() +
                             "' have no Canvas to switch off");
    }
}

void freeze_player_car(engine::Engine& eng, std::string_view who) {
    engine::SceneObject* car = eng.find_with_tag("Player");
    engine::Rigidbody* body = car ? car->get_component<engine::Rigidbody>() : nullptr;
    if (!body) {
        engine::log::warning(std::string(who) + ": no rigid body on an object tagged \"Player\" to stop");
        return;
    }
    body->set_kinematic(true);
}

bool tick_level_clock(float& minutes, float& seconds, float dt) {
    // Tested before subtracting, so a boundary takes a call of its own: 1:00.01 with dt 0.02
    // becomes 1 min and -0.01 s, and the next call gives 0:59. The overshoot is dropped.
    if (seconds <= 0.0f) {
        seconds = 59.0f;
        if (minutes >= 1.0f) {
            minutes -= 1.0f;
        } else {
            seconds = 0.0f;
            minutes = 0.0f;
        }
        return false;
    }
    seconds -= dt;
    return true;
}

}  // namespace game
