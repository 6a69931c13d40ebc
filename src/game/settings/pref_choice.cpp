/*
 * Ties one widget to one saved integer option. At start the widget is filled from the store and a
 * listener is attached; from then on each change runs through choose, which writes, reads back,
 * and either applies the options to the engine or resets the widget.
 */
#include "game/settings/pref_choice.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"
#include "game/game_state/player_options.h"
#include "game/settings/auto_quality.h"

namespace game {

void apply_player_options(engine::Engine& eng) {
    if (!eng.has_prefs()) return;
    if (engine::UiModule* ui = eng.ui()) {
        ui->set_text_scale(options::text_scale(options::option(eng.prefs(), options::kTextSize)));
    }
    // Runs even when there is no UI module, since only the text scale depends on one.
    quality_governor(eng).refresh_choices();
}

void PrefChoice::start() {
    show(engine().has_prefs() ? options::option(engine().prefs(), key.c_str()) : options::default_option(key.c_str()));
    // The toggle is tested first, so on an object carrying both widgets only the toggle is
    // listened to, although show sets both.
    if (auto* t = object().get_component<engine::Toggle>()) {
        t->add_listener(this, [this](bool on) { choose(on ? 1 : 0); });
    } else if (auto* d = object().get_component<engine::Dropdown>()) {
        d->add_listener(this, [this](int v) { choose(v); });
    } else {
        engine::log::warning("PrefChoice on " + object().path() + ": no toggle or drop-down list to show '" + key +
                             "'");
    }
}

void PrefChoice::show(int value) {
    // Set directly, not through set_is_on / set_value: showing a value is not choosing it.
    if (auto* t = object().get_component<engine::Toggle>()) t->isOn = value != 0;
    if (auto* d = object().get_component<engine::Dropdown>()) d->value = value;
}

bool PrefChoice::choose(int value) {
    if (key.empty() || !engine().has_prefs()) return false;
    engine::PrefStore& prefs = engine().prefs();
    bool saved = false;
    {
        // The inner block ends the scope before the option is read back below.
        engine::PrefScope scope(prefs);
        prefs.set_int(key, value);
        saved = scope.commit();
    }
    // A successful commit is not enough: if 5 was written but the option reads back as 2, the
    // widget returns to 2 and the result is false.
    const int kept = options::option(prefs, key.c_str());
    if (!saved || kept != value || !prefs.last_error().empty()) {
        engine::log::warning("settings: '" + key + "' was not saved; it stays " + std::to_string(kept));
        show(kept);
        return false;
    }
    apply_player_options(engine());
    return true;
}

void register_pref_choice(engine::TypeRegistry& reg) {
    reg.add<PrefChoice>("PrefChoice").field("key", &PrefChoice::key);
}

}  // namespace game
