// The garage's six part-selection panels, one per category: price labels, a lock over every
// variant the car on display does not own, and the variant buttons. A tap on an owned variant
// fits and saves it; on any other it fits a preview and opens the shop's purchase windows for it.
//
// The fitting component is looked up afresh on every tap (the first visible one: the car on
// display), so after the car changes the panels act on the new car.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/garage/part_fitting.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class T_Shop;

struct SelectionTraits {
    std::string_view class_name;     // "T_RingSelection"
    std::string_view fitting_field;  // "rings"
    std::string_view select_op;      // "SelectRing"
};

inline constexpr SelectionTraits kRingSelection{"T_RingSelection", "rings", "SelectRing"};
inline constexpr SelectionTraits kRoofSelection{"T_RoofSelection", "roofs", "SelectRoof"};
inline constexpr SelectionTraits kSpoilerSelection{"T_SpoilerSelection", "spoilers", "SelectSpoiler"};
inline constexpr SelectionTraits kExtraSelection{"T_ExtraSelection", "extras", "SelectExtra"};
inline constexpr SelectionTraits kExtraikiSelection{"T_ExtraikiSelection", "extrasiki", "SelectExtraiki"};
inline constexpr SelectionTraits kDokuSelection{"T_DokuSelection", "dokus", "SelectDoku"};

template <class Fitting, const SelectionTraits& Tr>
class PartSelection : public engine::Component {
public:
    static constexpr const SelectionTraits& kTraits = Tr;
    /// The fitting component of the car on display; found again whenever it is needed. [Default: none]
    engine::Handle<Fitting> fitting;
    /// The scene's shop (both fields), found at start when not set. [Default: none]
    engine::Handle<T_Shop> tShop;
    engine::Handle<T_Shop> gShop;

    void start() override;
    void UpdateLocks();
    // Variant button `id` of the category.
    void Select(int id);

private:
    Fitting* find_fitting();
};

using T_RingSelection = PartSelection<T_Rings, kRingSelection>;
using T_RoofSelection = PartSelection<T_Roof, kRoofSelection>;
using T_SpoilerSelection = PartSelection<T_Spoiler, kSpoilerSelection>;
using T_ExtraSelection = PartSelection<T_Extras, kExtraSelection>;
using T_ExtraikiSelection = PartSelection<T_Extrasiki, kExtraikiSelection>;
using T_DokuSelection = PartSelection<T_Doku, kDokuSelection>;

void register_part_selections(engine::TypeRegistry& reg);

}  // namespace game
