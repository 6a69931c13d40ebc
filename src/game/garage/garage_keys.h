// The garage's part categories and its preference-store keys.
//
// Per-car keys are the decimal car index, a key word and, for items, the decimal item index:
// car 3's rim 5 is owned when "3Ring5" holds 3, and "3RingID" is its fitted rim. Cars are owned
// under "Car" + n, upgrade levels live under "Engine" + n, "Speed" + n and "Brake" + n.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PrefStore;
}

namespace game {

// Part categories. The values are saved in no key, but scenes may give them as numbers.
enum class ItemType : int32_t { Ring = 0, Roof = 1, Spoiler = 2, Extra = 3, Extraiki = 4, Doku = 5 };
inline constexpr std::size_t kItemTypeCount = 6;

struct ItemTypeInfo {
    ItemType type;
    std::string_view name;      // scene-file name of the constant
    std::string_view key_word;  // word in the ownership and fitting keys
};

inline constexpr ItemTypeInfo kItemTypes[] = {
    {ItemType::Ring, "Ring", "Ring"},
    {ItemType::Roof, "Roof", "Roof"},
    {ItemType::Spoiler, "Spoiler", "Spoiler"},
    {ItemType::Extra, "Extra", "Extra"},
    {ItemType::Extraiki, "Extraiki", "Extraiki"},
    {ItemType::Doku, "Doku", "Doku"},
};
static_assert(std::size(kItemTypes) == kItemTypeCount);
static_assert(
    [] {
        for (std::size_t i = 0; i < kItemTypeCount; ++i) {
            if (static_cast<std::size_t>(kItemTypes[i].type) != i) return false;
        }
        return true;
    }(),
    "kItemTypes is indexed by ItemType");

constexpr const ItemTypeInfo& item_type_info(ItemType t) {
    return kItemTypes[static_cast<std::size_t>(t)];
}

namespace garage_keys {
inline constexpr std::string_view kCar = "Car";  // + n: 3 when car n is owned
inline constexpr std::string_view kEngine = "Engine";
inline constexpr std::string_view kSpeed = "Speed";
inline constexpr std::string_view kBrake = "Brake";

// "3Ring5": item `item` of `word` owned by car `car`.
std::string owned_item(int car, std::string_view word, int item);
// "3RingID": the fitted item of `word` on car `car`.
std::string fitted_item(int car, std::string_view word);
// "Car3", "Engine3" ...: a stem and the car index.
std::string per_car(std::string_view stem, int car);
}  // namespace garage_keys

// The saved "CarID" when it names one of `car_count` cars. A value outside is repaired to car 0
// (owned from the first run; the last car would be a free car) in the store, with a warning
// naming `who`, so every reader of the key in this scene sees the same car.
int selected_car(engine::PrefStore& prefs, int car_count, std::string_view who);

// A saved level held inside 0..count-1 (0 for an empty list), with a warning naming `who` and
// `what` when it had to be clamped: a level past the table keeps the best one there is.
int clamp_saved_index(int value, int count, std::string_view who, std::string_view what);

// A saved choice (car, fitted variant) that names none of `count`: 0, the stock choice every car
// owns, with a warning; an index past the list must not fit a part or car nobody bought.
int repair_saved_choice(int value, int count, std::string_view who, std::string_view what);

bool is_car_owned(const engine::PrefStore& prefs, int car);

}  // namespace game
