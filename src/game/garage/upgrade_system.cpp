/*
 * Shows and raises the engine, speed and brake levels of the car saved as selected. The three
 * lines share one code path: kLines binds each to its level field, prices, labels and key stem,
 * and load, show_price and upgrade work on the row they are given. The preference store is the
 * authority and the level fields are copies, so upgrade reloads before it prices anything and
 * reads back after saving. Coins are charged through the wallet if there is one, otherwise
 * directly in the store.
 */
#include "game/garage/upgrade_system.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/garage_keys.h"
#include "game/garage/vehicle_select.h"
#include "game/garage/wallet.h"

namespace game {
namespace {

// The values are positions in kLines, so both must be kept in the same order; the assertion below
// the table compares only the number of rows.
enum class LineId { Engine, Speed, Brake };
constexpr UpgradeSystem::Line kLines[] = {
    {&UpgradeSystem::tEngine, &UpgradeSystem::enginePrice, &UpgradeSystem::EngineTXT, &UpgradeSystem::enginePriceText,
     garage_keys::kEngine},
    {&UpgradeSystem::tSpeed, &UpgradeSystem::speedPrice, &UpgradeSystem::SpeedTXT, &UpgradeSystem::speedPriceText,
     garage_keys::kSpeed},
    {&UpgradeSystem::tBrake, &UpgradeSystem::brakePrice, &UpgradeSystem::BrakeTXT, &UpgradeSystem::brakePriceText,
     garage_keys::kBrake},
};
static_assert(std::size(kLines) == 3);

const UpgradeSystem::Line& line(LineId id) {
    return kLines[static_cast<std::size_t>(id)];
}

// Above this level the price label reads "Completed".
constexpr int kLastPricedLevel = 9;
// The level label after an upgrade: the game has always written the maximum as 10 there.
constexpr std::string_view kUpgradedSuffix = " /10";

void set_text(const engine::Handle<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

void set_shown(const engine::ObjectRef& ref, bool shown) {
    if (engine::SceneObject* o = ref.get()) o->set_active(shown);
}

}  // namespace

void UpgradeSystem::start() {
    // A wallet already set is kept, and the search runs only for an empty handle. It comes before
    // LoadUpgrade, which repaints that wallet's labels.
    if (!tMoney) tMoney = find_wallet(*this);
    LoadUpgrade();
}

void UpgradeSystem::load(const Line& l, int car) {
    const int saved = engine().prefs().get_int(garage_keys::per_car(l.key, car));
    // A level no price table or maximum knows is held at the top.
    const int top = std::max(0, maxUpgradeLevel);
    // The second argument counts the allowed levels, zero included: a maximum of 10 gives 11, for
    // levels 0 to 10. A negative maximum has become 0 above, which leaves level 0 alone.
    this->*l.level = clamp_saved_index(saved, top + 1, "UpgradeSystem", std::string(l.key) + " level");
    set_text(this->*l.levelText, std::to_string(this->*l.level) + " /" + std::to_string(maxUpgradeLevel));
    show_price(l);
}

void UpgradeSystem::show_price(const Line& l) {
    const int level = this->*l.level;
    const PriceList& prices = this->*l.price;
    // Level 9 with ten prices shows the tenth price. Level 10, or level 4 with only four prices,
    // has no further step to sell and reads "Completed".
    if (level > kLastPricedLevel || level < 0 || static_cast<std::size_t>(level) >= prices.size()) {
        set_text(this->*l.priceText, "Completed");
    } else {
        set_text(this->*l.priceText, std::to_string(prices[static_cast<std::size_t>(level)]));
    }
}

void UpgradeSystem::LoadUpgrade() {
    const int car = engine().prefs().get_int(keys::kCarId);
    for (const Line& l : kLines) load(l, car);
    // UpdateDisplay paints the balances the wallet already holds; it does not read them from the
    // store.
    if (T_Money* wallet = tMoney.get()) wallet->UpdateDisplay();
}

void UpgradeSystem::upgrade(const Line& l) {
    engine::PrefStore& prefs = engine().prefs();
    const int car = prefs.get_int(keys::kCarId);
    // The stored level, not the panel's copy: another scene may have written it since the
    // panel opened, and the price and the new level follow from what is stored.
    load(l, car);
    // A reference to the component's own field, just filled by load, so the assignment after a
    // purchase updates the panel's copy too.
    int& level = this->*l.level;
    if (level >= maxUpgradeLevel) return;
    const PriceList& prices = this->*l.price;
    // Reached when the price list is shorter than the maximum: with 5 prices and a maximum of 10,
    // an upgrade from level 5 stops here and nothing is charged.
    if (level < 0 || static_cast<std::size_t>(level) >= prices.size()) {
        engine::log::warning("UpgradeSystem: no " + std::string(l.key) + " price for level " + std::to_string(level));
        return;
    }
    const int coins = prefs.get_int(keys::kCoins);
    const int price = prices[static_cast<std::size_t>(level)];
    // Equal amounts are refused: at a price of 300, having 300 coins opens the Shop panel, while
    // 301 buy the level and leave 1.
    if (coins <= price) {
        set_shown(Shop, true);
        return;
    }
    // Declared outside the block so that the scope ends before the wallet and labels are read
    // again, while the outcome is still at hand.
    bool kept = false;
    {
        // The charge and the new level together or not at all.
        engine::PrefScope purchase(prefs);
        if (T_Money* wallet = tMoney.get()) {
            wallet->SetMoney(-price);
        } else {
            prefs.set_int(keys::kCoins, coins - price);
        }
        prefs.set_int(garage_keys::per_car(l.key, car), level + 1);
        kept = keep_action(purchase, engine());
    }
    if (T_Money* wallet = tMoney.get()) wallet->Refresh();
    if (!kept) {
        load(l, car);  // what is stored, shown as it is
        return;
    }
    level = prefs.get_int(garage_keys::per_car(l.key, car));
    set_text(this->*l.levelText, std::to_string(level) + std::string(kUpgradedSuffix));
    show_price(l);
    if (engine::AudioSource* s = boxSound.get()) s->play();
}

void UpgradeSystem::EngineUpgrade() {
    upgrade(line(LineId::Engine));
}

void UpgradeSystem::SpeedUpgrade() {
    upgrade(line(LineId::Speed));
}

void UpgradeSystem::BrakeUpgrade() {
    upgrade(line(LineId::Brake));
}

void UpgradeSystem::ToggleUpgradeMenu(engine::SceneObject* target) {
    // Ownership is tested for the car saved as selected, whereas OpenUpgrade asks the selector
    // about the one on display.
    if (!target || !is_car_owned(engine().prefs(), engine().prefs().get_int(keys::kCarId))) return;
    target->set_active(!target->active_self());
}

void UpgradeSystem::OpenUpgrade() {
    const VehicleSelect* selector = engine().find_first<VehicleSelect>(true);
    if (!selector || !selector->displayed_car_owned()) return;
    for (const engine::ObjectRef* ref : {&upgradeMenu, &controlls}) {
        // Each object is flipped from its own state: a hidden menu and visible controls trade
        // places, and the next call swaps them back. The levels are reloaded on closing too.
        if (engine::SceneObject* o = ref->get()) o->set_active(!o->active_self());
    }
    LoadUpgrade();
}

void register_upgrade_system(engine::TypeRegistry& reg) {
    // The names are plain text, separate from the members they bind, so renaming a member in C++
    // does not require changing the name that scene files use.
    reg.add<UpgradeSystem>("UpgradeSystem")
        .field("tEngine", &UpgradeSystem::tEngine)
        .field("tSpeed", &UpgradeSystem::tSpeed)
        .field("tBrake", &UpgradeSystem::tBrake)
        .field("maxUpgradeLevel", &UpgradeSystem::maxUpgradeLevel)
        .field("EngineTXT", &UpgradeSystem::EngineTXT)
        .field("SpeedTXT", &UpgradeSystem::SpeedTXT)
        .field("BrakeTXT", &UpgradeSystem::BrakeTXT)
        .field("enginePrice", &UpgradeSystem::enginePrice)
        .field("speedPrice", &UpgradeSystem::speedPrice)
        .field("brakePrice", &UpgradeSystem::brakePrice)
        .field("enginePriceText", &UpgradeSystem::enginePriceText)
        .field("speedPriceText", &UpgradeSystem::speedPriceText)
        .field("brakePriceText", &UpgradeSystem::brakePriceText)
        .field("boxSound", &UpgradeSystem::boxSound)
        .field("Shop", &UpgradeSystem::Shop)
        .field("tMoney", &UpgradeSystem::tMoney)
        .field("upgradeMenu", &UpgradeSystem::upgradeMenu)
        .field("controlls", &UpgradeSystem::controlls)
        .op("LoadUpgrade", &UpgradeSystem::LoadUpgrade)
        .op("EngineUpgrade", &UpgradeSystem::EngineUpgrade)
        .op("SpeedUpgrade", &UpgradeSystem::SpeedUpgrade)
        .op("BrakeUpgrade", &UpgradeSystem::BrakeUpgrade)
        .op("ToggleUpgradeMenu", &UpgradeSystem::ToggleUpgradeMenu)
        .op("OpenUpgrade", &UpgradeSystem::OpenUpgrade);
}

}  // namespace game
