// Part purchases in the garage: the pending part (car, item, category) chosen on a selection
// panel, bought with coins (BuyItem) or gercek money (BuyItemG).
//
// A purchase is one store transaction: the charge, the owned mark and the fitted index are kept
// together or not at all. The balance compared with the price is the stored one, so coins granted
// elsewhere while the garage is open count and survive.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/garage/garage_codecs.h"
#include "game/garage/garage_keys.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class T_Money;

class T_Shop : public engine::Component {
public:
    /// The coin purchase window, the gercek-money purchase window and the dimmed background
    /// behind them. [Default: none]
    engine::ObjectRef shopWindow;
    engine::ObjectRef gercekWindow;
    engine::ObjectRef buyArkaPlan;
    /// The pending purchase: car index, item index and category. [Default: 0, 0, Ring]
    int carID = 0;
    int itemID = 0;
    ItemType itemType = ItemType::Ring;

    // Per category: coin prices, gercek-money prices (each >= 0), the lock drawn over each item's
    // button and the two price labels of each button (filled by the selection panel).
    PriceList ringPrice, ringPriceG;
    std::vector<engine::ObjectRef> ringLocks;
    std::vector<engine::Handle<engine::Text>> ringPriceTexts, ringPriceTextsG;
    PriceList extraPrice, extraPriceG;
    std::vector<engine::ObjectRef> extraLocks;
    std::vector<engine::Handle<engine::Text>> extraPriceTexts, extraPriceTextsG;
    PriceList extraikiPrice, extraikiPriceG;
    std::vector<engine::ObjectRef> extraikiLocks;
    std::vector<engine::Handle<engine::Text>> extraikiPriceTexts, extraikiPriceTextsG;
    PriceList roofPrice, roofPriceG;
    std::vector<engine::ObjectRef> roofLocks;
    std::vector<engine::Handle<engine::Text>> roofPriceTexts, roofPriceTextsG;
    PriceList dokuPrice, dokuPriceG;
    std::vector<engine::ObjectRef> dokuLocks;
    std::vector<engine::Handle<engine::Text>> dokuPriceTexts, dokuPriceTextsG;
    PriceList spoilerPrice, spoilerPriceG;
    std::vector<engine::ObjectRef> spoilerLocks;
    std::vector<engine::Handle<engine::Text>> spoilerPriceTexts, spoilerPriceTextsG;

    /// The scene's wallet, found at creation. [Default: none]
    engine::Handle<T_Money> tMoney;
    engine::Handle<T_Money> gMoney;

    // One category's five fields.
    struct Category {
        PriceList* price;
        PriceList* priceG;
        std::vector<engine::ObjectRef>* locks;
        std::vector<engine::Handle<engine::Text>>* priceTexts;
        std::vector<engine::Handle<engine::Text>>* priceTextsG;
    };
    Category category(ItemType t);

    void awake() override;

    void ShowWindow(bool state);
    void BuyItem();
    void BuyItemG();

private:
    enum class Currency { Coins, Gercek };
    void buy(Currency currency);
};

void register_shop(engine::TypeRegistry& reg);

}  // namespace game
