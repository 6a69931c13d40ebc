/*
 * Holds copies of the two balances, shows them on labels and writes changes to the preference
 * store. Refresh and add read the store into the fields, and UpdateDisplay paints the fields.
 * SetMoney and SetMoneyG run the same add on different keys, and a purchase calls them inside a
 * scope of its own, so that the charge is kept or dropped with the goods.
 */
#include "game/garage/wallet.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/money_text.h"

namespace game {
namespace {
// Bonus of the developer key E, written to the store only.
constexpr int32_t kDeveloperBonus = 1'000'000;

void show_on(const engine::Handle<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->text = wallet_money(value);
}
}  // namespace

T_Money* find_wallet(engine::Component& from) {
    // Null when no wallet is found, so callers must test the result.
    return from.engine().find_first<T_Money>(true);
}

void T_Money::start() {
    audioSource = object().get_component<engine::AudioSource>();
    Refresh();
}

void T_Money::Refresh() {
    engine::PrefStore& prefs = engine().prefs();
    totalMoney = prefs.get_int(totalMoneyKey);
    gercekMoney = prefs.get_int(gercekMoneyKey);
    UpdateDisplay();
}

void T_Money::update() {
    if (!engine().dev()) return;
    const engine::Input& input = engine().input();
    // delete_all clears the whole store, not just the money. H is handled before E, so pressing
    // both in one frame still leaves the bonus in place.
    if (input.key_down(engine::Key::H)) engine().prefs().delete_all();
    // The store only: the labels catch up at the next change or scene start.
    if (input.key_down(engine::Key::E)) add_saved_int(engine().prefs(), totalMoneyKey, kDeveloperBonus);
}

void T_Money::UpdateDisplay() {
    show_on(totalMoneyText, totalMoney);
    show_on(gercekMoneyText, gercekMoney);
}

// value is a change, not a new balance: 1200 with -500 stores 700. A balance that is too small is
// not refused here, so the buyer compares it with the price first.
void T_Money::add(const std::string& key, int& balance, int value) {
    engine::PrefStore& prefs = engine().prefs();
    {
        // Joins the caller's transaction when a purchase has one open.
        engine::PrefScope scope(prefs);
        // The sum starts from the stored number, not from balance, which may be stale. Saturation
        // holds it at the integer limit instead of letting it wrap.
        prefs.set_int(key, saturating_add(prefs.get_int(key), value));
        keep_action(scope, engine());
    }
    // What the store holds now (the old value again if the write failed).
    balance = prefs.get_int(key);
    UpdateDisplay();
}

void T_Money::SetMoney(int value) {
    add(totalMoneyKey, totalMoney, value);
}

void T_Money::SetMoneyG(int value) {
    add(gercekMoneyKey, gercekMoney, value);
}

void T_Money::PlayAudio(int id) {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    // Id 0 plays the purchase clip, and any other id plays the error clip.
    source->play_one_shot(id == 0 ? buyClip : errorClip);
}

void register_wallet(engine::TypeRegistry& reg) {
    reg.add<T_Money>("T_Money")
        .field("totalMoney", &T_Money::totalMoney)
        .field("totalMoneyKey", &T_Money::totalMoneyKey)
        .field("gercekMoney", &T_Money::gercekMoney)
        .field("gercekMoneyKey", &T_Money::gercekMoneyKey)
        .field("totalMoneyText", &T_Money::totalMoneyText)
        .field("gercekMoneyText", &T_Money::gercekMoneyText)
        .field("showOfferWindow", &T_Money::showOfferWindow)
        .field("showOfferWindowG", &T_Money::showOfferWindowG)
        .field("audioSource", &T_Money::audioSource)
        .field("buyClip", &T_Money::buyClip)
        .field("errorClip", &T_Money::errorClip)
        .op("UpdateDisplay", &T_Money::UpdateDisplay)
        .op("SetMoney", &T_Money::SetMoney)
        .op("ChangeMoney", &T_Money::ChangeMoney)
        .op("SetMoneyG", &T_Money::SetMoneyG)
        .op("ChangeMoneyG", &T_Money::ChangeMoneyG)
        .op("PlayAudio", &T_Money::PlayAudio)
        .op("Refresh", &T_Money::Refresh);
}

}  // namespace game
