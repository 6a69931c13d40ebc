/*
 * Runs two coin widgets that share the saved coin balance and time their buttons with routines.
 * The first locks its button at start and after each grant, and frees it once the wait is over; a
 * grant goes through the wallet or straight to the store, then the label is redrawn. The second
 * hides its button at start and shows it after a fixed delay.
 */
#include "game/garage/coin_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/money_text.h"
#include "game/garage/wallet.h"

namespace game {

void denemeee::start() {
    show_balance(engine().prefs().get_int(keys::kCoins));
    start_routine(cool_down());
}

engine::Routine denemeee::cool_down() {
    if (engine::Button* b = startButton.get()) b->interactable = false;
    co_await engine::wait_seconds(coolDown);
    // The handle is resolved again after the wait, as the button may have gone in the meantime.
    if (engine::Button* b = startButton.get()) b->interactable = true;
}

void denemeee::show_balance(int coins) {
    if (engine::Text* t = paraTxt.get()) t->text = grouped_money(coins) + " $";
}

void denemeee::param() {
    engine::PrefStore& prefs = engine().prefs();
    // Added once: the wallet's change writes the store itself, so it is not written here first.
    if (T_Money* wallet = tMoney.get()) {
        wallet->ChangeMoney(para);
    } else {
        add_saved_int(prefs, keys::kCoins, para);
    }
    // Read back from the store, so the label shows the result of either path above.
    show_balance(prefs.get_int(keys::kCoins));
    // An earlier countdown must end first: one started 20 s ago with a 30 s wait would free the
    // button after 10 s more.
    stop_all_routines();
    start_routine(cool_down());
}

void etkisizTus::start() {
    if (engine::Button* b = startButton.get()) b->object().set_active(false);
    if (engine::Text* t = paraTxt.get()) t->text = grouped_money(engine().prefs().get_int(keys::kCoins));
    start_routine(show_later());
}

engine::Routine etkisizTus::show_later() {
    co_await engine::wait_seconds(kDelay);
    if (engine::Button* b = startButton.get()) b->object().set_active(true);
}

void register_coin_buttons(engine::TypeRegistry& reg) {
    reg.add<denemeee>("denemeee")
        .field("para", &denemeee::para)
        .field("paraTxt", &denemeee::paraTxt)
        .field("startButton", &denemeee::startButton)
        .field("tMoney", &denemeee::tMoney)
        .field("coolDown", &denemeee::coolDown)
        .op("param", &denemeee::param);
    reg.add<etkisizTus>("etkisizTus")
        .field("startButton", &etkisizTus::startButton)
        .field("paraTxt", &etkisizTus::paraTxt);
}

}  // namespace game
