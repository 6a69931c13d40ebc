/*
 * Runs the garage panels where a player picks a part for the car on display. start() fills the
 * price labels and lock marks from the shop's lists for the category. Select() puts the part on
 * the car at once, then checks in the store whether it is owned: an owned part is saved as fitted,
 * while for another the shop is given the car, item and category and its window opens.
 * UpdateLocks() reads ownership from the store when called, so it has to run again after a
 * purchase for the locks to follow.
 */
#include "game/garage/part_selection.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/garage/shop.h"

namespace game {
namespace {

void fill_labels(const std::vector<engine::Handle<engine::Text>>& labels, const PriceList& prices) {
    // Labels beyond the price list keep the text the scene gave them.
    for (std::size_t i = 0; i < labels.size() && i < prices.size(); ++i) {
        if (engine::Text* t = labels[i].get()) t->text = std::to_string(prices[i]);
    }
}

}  // namespace

template <class Fitting, const SelectionTraits& Tr>
Fitting* PartSelection<Fitting, Tr>::find_fitting() {
    // Searched again at each call, so the panel works on the car now in the scene, not one found
    // earlier. The callers handle the null result when there is none.
    fitting = engine().template find_first<Fitting>();
    return fitting.get();
}

template <class Fitting, const SelectionTraits& Tr>
void PartSelection<Fitting, Tr>::start() {
    if (!tShop) tShop = engine().template find_first<T_Shop>(true);
    if (!gShop) gShop = tShop;
    if (T_Shop* shop = tShop.get()) {
        const T_Shop::Category cat = shop->category(Fitting::kTraits.type);
        fill_labels(*cat.priceTexts, *cat.price);
        fill_labels(*cat.priceTextsG, *cat.priceG);
    }
    UpdateLocks();
}

template <class Fitting, const SelectionTraits& Tr>
void PartSelection<Fitting, Tr>::UpdateLocks() {
    Fitting* fit = find_fitting();
    T_Shop* shop = tShop.get();
    if (!fit || !shop) return;
    const std::string_view word = item_type_info(Fitting::kTraits.type).key_word;
    const T_Shop::Category cat = shop->category(Fitting::kTraits.type);
    engine::PrefStore& prefs = engine().prefs();
    // Stops at the shorter list: 12 prices with 10 locks update locks 0 to 9.
    for (std::size_t i = 0; i < cat.price->size() && i < cat.locks->size(); ++i) {
        engine::SceneObject* lock = (*cat.locks)[i].get();
        if (!lock) continue;
        const bool owned =
            prefs.get_int(garage_keys::owned_item(fit->carID, word, static_cast<int>(i))) == keys::kOwnedMark;
        lock->set_active(!owned);
    }
}

template <class Fitting, const SelectionTraits& Tr>
void PartSelection<Fitting, Tr>::Select(int id) {
    Fitting* fit = find_fitting();
    if (!fit) {
        engine::log::warning(std::string(Tr.class_name) + ": no car on display to fit a part to");
        return;
    }
    if (id < 0 || id >= fit->variant_count()) {
        engine::log::warning(std::string(Tr.class_name) + ": variant " + std::to_string(id) + " is not one of the " +
                             std::to_string(fit->variant_count()) + " of car " + std::to_string(fit->carID));
        return;
    }
    const std::string_view word = item_type_info(Fitting::kTraits.type).key_word;
    engine::PrefStore& prefs = engine().prefs();
    const int car = fit->carID;
    // Shown before ownership is checked, so an unowned part can be seen on the car. Only the
    // display changes here; the fitting's start() goes by the saved part.
    fit->fit(id);
    T_Shop* shop = tShop.get();
    // For car 3 and rim 5 this reads "3Ring5"; if it holds the owned mark, 5 is saved under
    // "3RingID".
    if (prefs.get_int(garage_keys::owned_item(car, word, id)) == keys::kOwnedMark) {
        prefs.set_int(garage_keys::fitted_item(car, word), id);
        // An earlier choice of an unowned part may have left the window open.
        if (shop) shop->ShowWindow(false);
        return;
    }
    // A preview: the saved fitting stays until the purchase completes.
    if (!shop) return;
    // The shop's fields are set before its window opens, so it opens on this part and not on the
    // last one previewed.
    shop->carID = car;
    shop->itemID = id;
    shop->itemType = Fitting::kTraits.type;
    shop->ShowWindow(true);
}

namespace {

template <class T>
void register_selection(engine::TypeRegistry& reg) {
    reg.add<T>(std::string(T::kTraits.class_name))
        .field(std::string(T::kTraits.fitting_field), &T::fitting)
        .field("tShop", &T::tShop)
        .field("gShop", &T::gShop)
        .op("UpdateLocks", &T::UpdateLocks)
        .op(std::string(T::kTraits.select_op), &T::Select);
}

}  // namespace

void register_part_selections(engine::TypeRegistry& reg) {
    register_selection<T_RingSelection>(reg);
    register_selection<T_RoofSelection>(reg);
    register_selection<T_SpoilerSelection>(reg);
    register_selection<T_ExtraSelection>(reg);
    register_selection<T_ExtraikiSelection>(reg);
    register_selection<T_DokuSelection>(reg);
}

// The members are defined in this source file, so a new category needs its instantiation here as
// well as its registration above.
template class PartSelection<T_Rings, kRingSelection>;
template class PartSelection<T_Roof, kRoofSelection>;
template class PartSelection<T_Spoiler, kSpoilerSelection>;
template class PartSelection<T_Extras, kExtraSelection>;
template class PartSelection<T_Extrasiki, kExtraikiSelection>;
template class PartSelection<T_Doku, kDokuSelection>;

}  // namespace game
