/*
 * Puts the player's chosen car into a scene and applies its saved upgrades. The two loaders share
 * spawn_chosen_car, which turns the saved choice into an index into their list of models and
 * instantiates that model at the loader's own place. UpgradeLoader works separately on a vehicle
 * controller: it reads the saved levels of the current car and sets power, top speed and brakes
 * from its tables.
 */
#include "game/garage/car_spawning.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "game/game_state/pack.h"
#include "game/garage/garage_keys.h"

namespace game {

// A case-sensitive match anywhere in the name: "Garage2" and "MainMenu" count, "garage" does not.
bool is_showroom_scene(std::string_view scene_name) {
    return scene_name.find("Garage") != std::string_view::npos || scene_name.find("Menu") != std::string_view::npos;
}

engine::SceneObject* spawn_chosen_car(engine::Component& at, const std::vector<std::string>& models,
                                      std::string_view who) {
    if (models.empty()) {
        engine::log::warning(std::string(who) + ": no car models; no car spawned");
        return nullptr;
    }
    const int car = selected_car(at.engine().prefs(), static_cast<int>(models.size()), who);
    const engine::Transform& t = at.transform();
    return at.engine().scenes().instantiate(models[static_cast<std::size_t>(car)], t.position(), t.rotation());
}

void VehicleLoader::awake() {
    // A car already tagged "Player" wins: nothing is spawned and the `carry` objects keep their
    // parents.
    if (engine().find_with_tag("Player")) return;
    engine::SceneObject* car = spawn_chosen_car(*this, Vehicle, "VehicleLoader");
    if (!car) return;
    for (const engine::ObjectRef& ref : carry) {
        if (engine::SceneObject* o = ref.get()) o->set_parent(car, false);
    }
}

void CarLoader::awake() {
    spawn_chosen_car(*this, Car, "CarLoader");
}

void UpgradeLoader::awake() {
    if (is_showroom_scene(engine().active_scene_name())) return;
    // A controller set in the `car` field takes precedence; the object's own one is only the
    // fallback.
    if (!car) car = object().get_component<engine::kit::VehicleController>();
    engine::kit::VehicleController* controller = car.get();
    if (!controller) {
        engine::log::warning("UpgradeLoader: no vehicle controller on '" + object().name() + "'");
        return;
    }
    engine::PrefStore& prefs = engine().prefs();
    const int n = prefs.get_int(keys::kCarId);
    // Null means an empty table, and the controller then keeps its present value for that
    // property. Otherwise the pointer leads into the component's own vector, so the table must not
    // be resized before the value is used.
    auto level = [&](std::string_view stem, const std::vector<float>& table) -> const float* {
        if (table.empty()) return nullptr;
        const int saved = prefs.get_int(garage_keys::per_car(stem, n));
        const int i =
            clamp_saved_index(saved, static_cast<int>(table.size()), "UpgradeLoader", std::string(stem) + " level");
        return &table[static_cast<std::size_t>(i)];
    };
    if (const float* v = level(garage_keys::kEngine, enginePower)) controller->set_engine_power(*v);
    if (const float* v = level(garage_keys::kSpeed, maxSpeed)) controller->set_top_speed(*v);
    if (const float* v = level(garage_keys::kBrake, brakeUpgrade)) controller->set_brake_power(*v);
}

void register_car_spawning(engine::TypeRegistry& reg) {
    reg.add<VehicleLoader>("VehicleLoader")
        .field("Vehicle", &VehicleLoader::Vehicle)
        .field("carry", &VehicleLoader::carry);
    reg.add<CarLoader>("CarLoader").field("Car", &CarLoader::Car);
    reg.add<UpgradeLoader>("UpgradeLoader")
        .field("enginePower", &UpgradeLoader::enginePower)
        .field("maxSpeed", &UpgradeLoader::maxSpeed)
        .field("brakeUpgrade", &UpgradeLoader::brakeUpgrade)
        .field("car", &UpgradeLoader::car);
}

}  // namespace game
