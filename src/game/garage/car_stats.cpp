/*
 * Fills the garage card of the car on display: a name label and three bars. Refresh runs at start
 * and then on every tenth frame, reading the selector, the car's controller and mass and the saved
 * upgrade levels afresh, so no other code has to announce a change. Ratings are worked out first,
 * then each is scaled against its full-bar value. The preference store is only read here.
 */
#include "game/garage/car_stats.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/garage/car_spawning.h"
#include "game/garage/garage_keys.h"
#include "game/garage/vehicle_select.h"

namespace game {

namespace {

constexpr uint64_t kCheckFrames = 10;  // frames between looks at the selector

// The table's value at the level saved under `stem` + car, or `stock` without a table.
float upgraded(engine::PrefStore& prefs, std::string_view stem, int car, const std::vector<float>& table, float stock) {
    // Must come before the clamp: an empty table would give an upper bound of -1, below the lower
    // one, which std::clamp does not allow.
    if (table.empty()) return stock;
    const int saved = prefs.get_int(garage_keys::per_car(stem, car));
    // With 4 entries, a saved level of 9 reads index 3 and -2 reads index 0.
    const int i = std::clamp(saved, 0, static_cast<int>(table.size()) - 1);
    return table[static_cast<std::size_t>(i)];
}

}  // namespace

float rating_fill(float value, float full) {
    // The negated comparisons also catch NaN, which a plain `<= 0` would let through. With a full
    // value of 140, 70 fills 0.5, 3 is raised to 0.05 and 200 is cut to 1.
    if (!(full > 0.0f) || !(value > 0.0f)) return 0.05f;
    return std::clamp(value / full, 0.05f, 1.0f);
}

void CarStats::start() {
    if (!select) select = engine().find_first<VehicleSelect>();
    Refresh();
}

void CarStats::update() {
    if (engine().time().frame_count % kCheckFrames == 0) Refresh();
}

CarRatings CarStats::ratings() const {
    const VehicleSelect* s = select.get();
    engine::SceneObject* car = s ? s->displayed_car() : nullptr;
    const auto* controller = car ? car->get_component<engine::kit::VehicleController>() : nullptr;
    if (!controller) return {};
    const auto* body = car->get_component<engine::Rigidbody>();
    // Without a positive mass the divisor is 1, which keeps the divisions below defined. An engine
    // power of 4200 on 1000 kg rates 4.2.
    const float mass = body && body->mass > 0.0f ? body->mass : 1.0f;
    float power = controller->engine_power(), speed = controller->top_speed(), brake = controller->brake_power();
    if (const auto* up = car->get_component<UpgradeLoader>()) {
        engine::PrefStore& prefs = engine().prefs();
        power = upgraded(prefs, garage_keys::kEngine, s->ID, up->enginePower, power);
        speed = upgraded(prefs, garage_keys::kSpeed, s->ID, up->maxSpeed, speed);
        brake = upgraded(prefs, garage_keys::kBrake, s->ID, up->brakeUpgrade, brake);
    }
    return {speed, power / mass, brake / mass};
}

void CarStats::Refresh() {
    const VehicleSelect* s = select.get();
    if (engine::Text* t = nameText.get()) {
        // An index outside the list clears the label, so the previous car's name does not linger.
        const bool named = s && s->ID >= 0 && static_cast<std::size_t>(s->ID) < names.size();
        t->text = named ? names[static_cast<std::size_t>(s->ID)] : std::string();
    }
    const CarRatings r = ratings();
    if (engine::Image* b = speedBar.get()) b->fillAmount = rating_fill(r.top_speed, fullSpeed);
    if (engine::Image* b = accelerationBar.get()) b->fillAmount = rating_fill(r.acceleration, fullAcceleration);
    if (engine::Image* b = brakingBar.get()) b->fillAmount = rating_fill(r.braking, fullBraking);
}

void register_car_stats(engine::TypeRegistry& reg) {
    reg.add<CarStats>("CarStats")
        .field("names", &CarStats::names)
        .field("select", &CarStats::select)
        .field("nameText", &CarStats::nameText)
        .field("speedBar", &CarStats::speedBar)
        .field("accelerationBar", &CarStats::accelerationBar)
        .field("brakingBar", &CarStats::brakingBar)
        .field("fullSpeed", &CarStats::fullSpeed)
        .unit("km/h")
        .at_least(0.001)
        .field("fullAcceleration", &CarStats::fullAcceleration)
        .at_least(0.001)
        .field("fullBraking", &CarStats::fullBraking)
        .at_least(0.001)
        .op("Refresh", &CarStats::Refresh);
}

}  // namespace game
