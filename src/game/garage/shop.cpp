/*
 * Sells one garage part at a time, for coins or gercek money, and records it as owned and fitted
 * on a car. carID, itemID and itemType must be set before BuyItem or BuyItemG, since both run buy
 * on them and differ in price list, balance and window. The table kCategories leads from an
 * ItemType to that category's fields, for purchases as well as for registration. The wallet found
 * in awake supplies the balance and takes the charge.
 */
#include "game/garage/shop.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/wallet.h"

namespace game {
namespace {

void set_shown(const engine::ObjectRef& ref, bool shown) {
    if (engine::SceneObject* o = ref.get()) o->set_active(shown);
}

using Texts = std::vector<engine::Handle<engine::Text>>;

// Each category's five members and the stem of their scene-file names ("ring" -> "ringPrice",
// "ringPriceG", "ringLocks", "ringPriceTexts", "ringPriceTextsG"), in ItemType order.
struct CategoryMembers {
    ItemType type;
    const char* stem;
    // Pointers to members, not to data: each names a field of whichever T_Shop it is applied to,
    // so one constant table serves them all.
    PriceList T_Shop::*price;
    PriceList T_Shop::*priceG;
    std::vector<engine::ObjectRef> T_Shop::*locks;
    Texts T_Shop::*priceTexts;
    Texts T_Shop::*priceTextsG;
};
constexpr CategoryMembers kCategories[] = {
    {ItemType::Ring, "ring", &T_Shop::ringPrice, &T_Shop::ringPriceG, &T_Shop::ringLocks, &T_Shop::ringPriceTexts,
     &T_Shop::ringPriceTextsG},
    {ItemType::Roof, "roof", &T_Shop::roofPrice, &T_Shop::roofPriceG, &T_Shop::roofLocks, &T_Shop::roofPriceTexts,
     &T_Shop::roofPriceTextsG},
    {ItemType::Spoiler, "spoiler", &T_Shop::spoilerPrice, &T_Shop::spoilerPriceG, &T_Shop::spoilerLocks,
     &T_Shop::spoilerPriceTexts, &T_Shop::spoilerPriceTextsG},
    {ItemType::Extra, "extra", &T_Shop::extraPrice, &T_Shop::extraPriceG, &T_Shop::extraLocks, &T_Shop::extraPriceTexts,
     &T_Shop::extraPriceTextsG},
    {ItemType::Extraiki, "extraiki", &T_Shop::extraikiPrice, &T_Shop::extraikiPriceG, &T_Shop::extraikiLocks,
     &T_Shop::extraikiPriceTexts, &T_Shop::extraikiPriceTextsG},
    {ItemType::Doku, "doku", &T_Shop::dokuPrice, &T_Shop::dokuPriceG, &T_Shop::dokuLocks, &T_Shop::dokuPriceTexts,
     &T_Shop::dokuPriceTextsG},
};
static_assert(std::size(kCategories) == kItemTypeCount);
static_assert(
    [] {
        for (std::size_t i = 0; i < kItemTypeCount; ++i) {
            // Row i must carry enum value i, because the table is indexed without a search.
            // Swapping two rows stops the build instead of pricing roofs from another category's
            // list.
            if (static_cast<std::size_t>(kCategories[i].type) != i) return false;
        }
        return true;
    }(),
    "kCategories is indexed by ItemType");

// The scene files list the categories in this order.
constexpr ItemType kFieldOrder[] = {ItemType::Ring, ItemType::Extra, ItemType::Extraiki,
                                    ItemType::Roof, ItemType::Doku,  ItemType::Spoiler};
// Compares the count alone, so an edit must itself make sure that each category appears once.
static_assert(std::size(kFieldOrder) == kItemTypeCount);

}  // namespace

T_Shop::Category T_Shop::category(ItemType t) {
    const CategoryMembers& m = kCategories[static_cast<std::size_t>(t)];
    // The pointers lead into this shop's own lists: they are good only as long as the shop lives,
    // and writing through them changes its fields.
    return {&(this->*m.price), &(this->*m.priceG), &(this->*m.locks), &(this->*m.priceTexts), &(this->*m.priceTextsG)};
}

void T_Shop::awake() {
    T_Money* wallet = find_wallet(*this);
    // Both handles name the same T_Money, which holds the two balances. Without one in the scene,
    // buy takes its no-wallet branch.
    tMoney = wallet;
    gMoney = wallet;
}

void T_Shop::ShowWindow(bool state) {
    set_shown(shopWindow, state);
    set_shown(gercekWindow, state);
    set_shown(buyArkaPlan, state);
}

void T_Shop::BuyItem() {
    buy(Currency::Coins);
}

void T_Shop::BuyItemG() {
    buy(Currency::Gercek);
}

void T_Shop::buy(Currency currency) {
    const bool coins = currency == Currency::Coins;
    const Category cat = category(itemType);
    const PriceList& prices = coins ? *cat.price : *cat.priceG;
    T_Money* wallet = (coins ? tMoney : gMoney).get();
    const std::string_view word = item_type_info(itemType).key_word;

    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // three prices, items 0 to 2 pass and 3 is refused.
    if (itemID < 0 || static_cast<std::size_t>(itemID) >= prices.size()) {
        engine::log::warning("T_Shop: item " + std::to_string(itemID) + " of " + std::string(word) +
                             " has no price; nothing bought");
    } else if (wallet) {
        const int price = prices[static_cast<std::size_t>(itemID)];
        // The stored balance: a reward written elsewhere since the garage opened counts.
        wallet->Refresh();
        const int balance = coins ? wallet->GetMoney() : wallet->GetMoneyG();
        // Having exactly the price is enough: a balance of 500 buys a part at 500 and leaves 0,
        // while 499 opens the offer window.
        if (balance < price) {
            set_shown(coins ? wallet->showOfferWindow : wallet->showOfferWindowG, true);
        } else {
            engine::PrefStore& prefs = engine().prefs();
            engine::PrefScope purchase(prefs);
            if (coins) {
                // SetMoney adds its argument, so the price goes in negated. Its own scope joins
                // the one opened above, which ties the charge to the two marks below.
                wallet->SetMoney(-price);
            } else {
                wallet->SetMoneyG(-price);
            }
            prefs.set_int(garage_keys::owned_item(carID, word, itemID), keys::kOwnedMark);
            // One fitted index is kept per car and category, so a new part takes the place of the
            // one fitted before.
            prefs.set_int(garage_keys::fitted_item(carID, word), itemID);
            const bool kept = keep_action(purchase, engine());
            wallet->Refresh();
            // Not saved: the lock stays over the part, which is only previewed.
            if (kept && static_cast<std::size_t>(itemID) < cat.locks->size()) {
                set_shown((*cat.locks)[static_cast<std::size_t>(itemID)], false);
            }
        }
    } else {
        engine::log::warning("T_Shop: no wallet in the scene; nothing bought");
    }
    // No branch above returns, so the window closes after a refusal, a failed save or a missing
    // wallet as well as after a purchase.
    if (coins) {
        set_shown(shopWindow, false);
    } else {
        set_shown(gercekWindow, false);
        set_shown(buyArkaPlan, false);
    }
}

void register_shop(engine::TypeRegistry& reg) {
    auto b = reg.add<T_Shop>("T_Shop");
    b.field("shopWindow", &T_Shop::shopWindow)
        .field("gercekWindow", &T_Shop::gercekWindow)
        .field("buyArkaPlan", &T_Shop::buyArkaPlan)
        .field("carID", &T_Shop::carID)
        .field("itemID", &T_Shop::itemID)
        .field("itemType", &T_Shop::itemType);
    // Through the category table so each of the thirty fields is spelled once.
    for (ItemType t : kFieldOrder) {
        // The registration order and the table order may differ, as the lookup goes by enum value:
        // Extra is registered second but is row 3 of the table.
        const CategoryMembers& m = kCategories[static_cast<std::size_t>(t)];
        const std::string stem = m.stem;
        b.field(stem + "Price", m.price)
            .field(stem + "PriceG", m.priceG)
            .field(stem + "Locks", m.locks)
            .field(stem + "PriceTexts", m.priceTexts)
            .field(stem + "PriceTextsG", m.priceTextsG);
    }
    b.field("tMoney", &T_Shop::tMoney)
        .field("gMoney", &T_Shop::gMoney)
        .op("ShowWindow", &T_Shop::ShowWindow)
        .op("BuyItem", &T_Shop::BuyItem)
        .op("BuyItemG", &T_Shop::BuyItemG);
}

}  // namespace game
