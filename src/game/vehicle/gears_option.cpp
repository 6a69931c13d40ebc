/*
 * Steps the saved gear choice on by one per press, stores it and hands it to the InputSystem; the
 * label is always rewritten from the store.
 */
#include "game/vehicle/gears_option.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/saved_progress.h"
#include "game/vehicle/input_system.h"

namespace game {

void GearsOption::start() {
    show();
}

void GearsOption::show() const {
    if (engine::Text* t = label.get()) t->text = gear_choice_label(saved_gear_choice(engine()));
}

void GearsOption::CycleGears() {
    // An unknown stored value reads as RToggle, so the step starts from a valid choice; the modulo
    // wraps the last one to the first.
    const auto next =
        static_cast<GearChoice>((static_cast<int32_t>(saved_gear_choice(engine())) + 1) % kGearChoiceCount);
    if (engine().has_prefs()) {
        engine::PrefScope scope(engine().prefs());
        engine().prefs().set_int(kGearsKey, static_cast<int32_t>(next));
        if (!keep_action(scope, engine())) {
            // Not saved (the player has been told): the gears stay as they were.
            show();
            return;
        }
    }
    // Skipped when the save failed; with no InputSystem in the scene, a later one picks up the
    // stored choice in start_up.
    if (InputSystem* input = engine().find_first<InputSystem>()) input->set_gears(next);
    show();
}

void register_gears_option(engine::TypeRegistry& reg) {
    reg.add<GearsOption>("GearsOption").field("label", &GearsOption::label).op("CycleGears", &GearsOption::CycleGears);
}

}  // namespace game
