/*
 * Keeps one car model on display, steps between cars, sells them for coins and leaves for another
 * scene with the chosen one. awake reads the saved index and spawns the model; start then finds
 * the wallet and shows the lock, buttons and price. step saves the new index, removes the old
 * model and repeats the spawn and the display. ID is the shared state: ownership, price and
 * purchase all refer to it, while the preference store decides whether that car is owned.
 */
#include "game/garage/vehicle_select.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/engine_sound.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/garage_keys.h"
#include "game/garage/wallet.h"
#include "game/progression/scene_change.h"
#include "game/vehicle/input_system.h"

namespace game {
namespace {

void set_shown(const engine::ObjectRef& ref, bool shown) {
    if (engine::SceneObject* o = ref.get()) o->set_active(shown);
}

// A scene name for change_scene, not to be confused with the member Shop, which is a panel.
constexpr std::string_view kShopScene = "Shop";

}  // namespace

void VehicleSelect::awake() {
    ID = selected_car(engine().prefs(), static_cast<int>(vehicles.size()), "VehicleSelect");
    spawn();
}

void VehicleSelect::start() {
    tMoney = find_wallet(*this);
    show_ownership();
}

bool VehicleSelect::displayed_car_owned() const {
    return is_car_owned(engine().prefs(), ID);
}

void VehicleSelect::spawn() {
    if (ID < 0 || static_cast<std::size_t>(ID) >= vehicles.size()) return;
    const engine::Transform& at = point ? point.get()->transform() : transform();
    engine::SceneObject* car =
        engine().scenes().instantiate(vehicles[static_cast<std::size_t>(ID)], at.position(), at.rotation());
    // Stored even when instantiation gave null, so that displayed_car() does not go on returning
    // the previous model.
    car_ = engine::ObjectRef(car);
    if (!car) return;
    // On display, not on the road: no driver reads the keys, and the engine is off.
    std::vector<InputSystem*> drivers;
    car->get_components_in_children(drivers, true);
    for (InputSystem* d : drivers) d->set_enabled(false);
    std::vector<engine::kit::EngineSound*> engines;
    car->get_components_in_children(engines, true);
    for (engine::kit::EngineSound* e : engines) e->set_enabled(false);
}

void VehicleSelect::show_ownership() {
    if (T_Money* wallet = tMoney.get()) wallet->UpdateDisplay();
    const bool owned = displayed_car_owned();
    set_shown(Lock, !owned);
    set_shown(Buy, !owned);
    set_shown(Secim, owned);
    if (engine::Text* t = vehiclePriceText.get()) {
        // The cast makes a negative ID huge, so it fails the comparison just like an index past
        // the end, and the label is left blank.
        t->text =
            static_cast<std::size_t>(ID) < Values.size() ? std::to_string(Values[static_cast<std::size_t>(ID)]) : "";
    }
}

void VehicleSelect::step(int delta) {
    // The cast comes before the subtraction, so an empty list gives -1 and not a huge unsigned
    // number. With three cars last is 2: NextCar at 2 and PrevCar at 0 leave ID alone, yet the
    // model is still replaced.
    const int last = static_cast<int>(vehicles.size()) - 1;
    if (delta > 0 && ID < last) ++ID;
    if (delta < 0 && ID >= 1) --ID;
    engine::PrefStore& prefs = engine().prefs();
    prefs.set_int(keys::kCarId, ID);
    // The old model is found by its tag, not through car_. This has to come before spawn, or the
    // search could pick the new car.
    if (engine::SceneObject* old = engine().find_with_tag("Player")) {
        // Hidden at once, gone at the end of the frame: lookups this frame find the new car.
        old->set_active(false);
        old->destroy();
    }
    ID = selected_car(prefs, static_cast<int>(vehicles.size()), "VehicleSelect");
    spawn();
    show_ownership();
}

void VehicleSelect::NextCar() {
    step(+1);
}

void VehicleSelect::PrevCar() {
    step(-1);
}

void VehicleSelect::SelectCar() {
    SelectCarFor(levelName);
}

void VehicleSelect::SelectCarFor(const std::string& scene) {
    if (!displayed_car_owned()) return;
    // Stored again before leaving, so that the next scene reads the car on display even if the
    // saved index has changed since the last step.
    engine().prefs().set_int(keys::kCarId, ID);
    set_shown(Loading, true);
    // A scene the build does not hold is refused (logged): the overlay must not stay up.
    if (engine().scenes().load_scene_async(scene)->failed) set_shown(Loading, false);
}

void VehicleSelect::BuyCar() {
    if (static_cast<std::size_t>(ID) >= Values.size()) {
        engine::log::warning("VehicleSelect: car " + std::to_string(ID) + " has no price; nothing bought");
        return;
    }
    const int price = Values[static_cast<std::size_t>(ID)];
    T_Money* wallet = tMoney.get();
    engine::PrefStore& prefs = engine().prefs();
    // The wallet's copy may be older than the store, so it is read again before the comparison;
    // without a wallet the store is asked directly.
    if (wallet) wallet->Refresh();
    const int coins = wallet ? wallet->GetMoney() : prefs.get_int(keys::kCoins);
    // Only a price above the balance is refused: 5000 coins buy a car at 5000, while 4999 open the
    // Shop panel.
    if (price > coins) {
        set_shown(Shop, true);
        return;
    }
    bool kept = false;
    {
        engine::PrefScope purchase(prefs);
        // The owned mark shares one scope with the charge below, so neither is kept without the
        // other.
        prefs.set_int(garage_keys::per_car(garage_keys::kCar, ID), keys::kOwnedMark);
        if (wallet) {
            wallet->SetMoney(-price);
        } else {
            prefs.set_int(keys::kCoins, coins - price);
        }
        kept = keep_action(purchase, engine());
    }
    if (wallet) wallet->Refresh();
    // Not saved: the car stays locked and the coins stay where they were.
    if (!kept) return;
    set_shown(Lock, false);
    set_shown(Buy, false);
}

void VehicleSelect::buyFromShop() {
    change_scene(engine(), kShopScene);
}

void VehicleSelect::OpenCustomizeMenu() {
    if (!displayed_car_owned()) return;
    // The menus are set, not toggled, so a second call changes nothing.
    set_shown(mainMenu, false);
    set_shown(selectButtons, false);
    set_shown(customizeMenu, true);
}

void VehicleSelect::GoToCustomize(engine::SceneObject* target) {
    // Hides the object it is given and opens nothing itself. A car not owned or a null target
    // leaves the screen as it is.
    if (displayed_car_owned() && target) target->set_active(false);
}

void register_vehicle_select(engine::TypeRegistry& reg) {
    reg.add<VehicleSelect>("VehicleSelect")
        .field("vehicles", &VehicleSelect::vehicles)
        .field("point", &VehicleSelect::point)
        .field("Values", &VehicleSelect::Values)
        .field("Lock", &VehicleSelect::Lock)
        .field("Shop", &VehicleSelect::Shop)
        .field("Buy", &VehicleSelect::Buy)
        .field("Secim", &VehicleSelect::Secim)
        .field("ID", &VehicleSelect::ID)
        .field("vehiclePriceText", &VehicleSelect::vehiclePriceText)
        .field("Loading", &VehicleSelect::Loading)
        .field("levelName", &VehicleSelect::levelName)
        .field("tMoney", &VehicleSelect::tMoney)
        .field("mainMenu", &VehicleSelect::mainMenu)
        .field("customizeMenu", &VehicleSelect::customizeMenu)
        .field("selectButtons", &VehicleSelect::selectButtons)
        .op("NextCar", &VehicleSelect::NextCar)
        .op("PrevCar", &VehicleSelect::PrevCar)
        .op("SelectCar", &VehicleSelect::SelectCar)
        .op("SelectCarFor", &VehicleSelect::SelectCarFor)
        .op("BuyCar", &VehicleSelect::BuyCar)
        .op("buyFromShop", &VehicleSelect::buyFromShop)
        .op("OpenCustomizeMenu", &VehicleSelect::OpenCustomizeMenu)
        .op("GoToCustomize", &VehicleSelect::GoToCustomize);
}

}  // namespace game
