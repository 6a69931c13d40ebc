// The six fitting components of a car model: each shows exactly one variant of its part
// category on the car (rims, roofs, spoilers, two groups of extras, body textures), the one
// saved for the car, in the garage and in every driving scene alike.
//
// Rims and extras are groups of objects switched together (a rim group is the rim of all four
// wheels); roofs, spoilers and body textures are one object per variant. Extras groups 7 to 10
// are never hidden by fitting: a model that starts them shown keeps them (permanent trim).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/garage/garage_keys.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// What the selection panels need of any fitting component.
class PartFitting : public engine::Component {
public:
    /// Index of the car model this component sits on. [Limit: >= 0] [Default: 0]
    int carID = 0;

    virtual ItemType item_type() const = 0;
    // Number of variants a selection may name.
    virtual int variant_count() const = 0;
    // Shows variant `id` as the fitted one (ids outside the category do nothing).
    virtual void fit(int id) = 0;

    void start() override;
};

// Groups of objects: rims (12) and the two extras (11 each).
struct GroupFittingTraits {
    ItemType type;
    std::string_view class_name;
    std::string_view group_stem;  // "Ring_" -> fields "Ring_0" ... "Ring_11"
    std::string_view set_op;      // "SetRing"
    int groups;
    int hidden_by_fit;  // groups 0..hidden_by_fit-1 are hidden before the fitted one is shown
};

inline constexpr GroupFittingTraits kRingsTraits{ItemType::Ring, "T_Rings", "Ring_", "SetRing", 12, 12};
inline constexpr GroupFittingTraits kExtrasTraits{ItemType::Extra, "T_Extras", "Extra_", "SetExtra", 11, 7};
inline constexpr GroupFittingTraits kExtrasikiTraits{
    ItemType::Extraiki, "T_Extrasiki", "Extraiki_", "SetExtraiki", 11, 7};

template <const GroupFittingTraits& Tr>
class GroupFitting : public PartFitting {
public:
    static constexpr const GroupFittingTraits& kTraits = Tr;
    /// The variant groups; every object of group i shows together. [Default: empty]
    std::array<std::vector<engine::ObjectRef>, static_cast<std::size_t>(Tr.groups)> groups;

    ItemType item_type() const override { return Tr.type; }
    int variant_count() const override { return Tr.groups; }
    void fit(int id) override;
    // Every object of group `id` shown (state true) or hidden; ids outside do nothing.
    void Set(int id, bool state);
};

// One object per variant: roofs, spoilers, body textures.
struct ListFittingTraits {
    ItemType type;
    std::string_view class_name;
    std::string_view list_field;  // "Roofs"
    std::string_view set_op;      // "SetRoof"
};

inline constexpr ListFittingTraits kRoofTraits{ItemType::Roof, "T_Roof", "Roofs", "SetRoof"};
inline constexpr ListFittingTraits kSpoilerTraits{ItemType::Spoiler, "T_Spoiler", "Spoilers", "SetSpoiler"};
inline constexpr ListFittingTraits kDokuTraits{ItemType::Doku, "T_Doku", "Dokus", "SetDoku"};

template <const ListFittingTraits& Tr>
class ListFitting : public PartFitting {
public:
    static constexpr const ListFittingTraits& kTraits = Tr;
    /// Variant i is element i. [Default: empty]
    std::vector<engine::ObjectRef> variants;

    ItemType item_type() const override { return Tr.type; }
    int variant_count() const override { return static_cast<int>(variants.size()); }
    void fit(int id) override { Set(id, true); }
    // Hides every variant, then element `id`, where there is one, takes `state`.
    void Set(int id, bool state);
};

using T_Rings = GroupFitting<kRingsTraits>;
using T_Extras = GroupFitting<kExtrasTraits>;
using T_Extrasiki = GroupFitting<kExtrasikiTraits>;
using T_Roof = ListFitting<kRoofTraits>;
using T_Spoiler = ListFitting<kSpoilerTraits>;
using T_Doku = ListFitting<kDokuTraits>;

void register_part_fittings(engine::TypeRegistry& reg);

}  // namespace game
