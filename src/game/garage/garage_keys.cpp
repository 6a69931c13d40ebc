/*
 * Builds the garage's preference keys and checks saved numbers against the length of the list they
 * index. The two repairs differ on purpose: a level past its table drops to the highest one, a
 * choice past its list drops to 0. Only selected_car() writes a repair back; the other two just
 * return the value to use.
 */
#include "game/garage/garage_keys.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack.h"

namespace game {

namespace garage_keys {
std::string owned_item(int car, std::string_view word, int item) {
    std::string k = std::to_string(car);
    k += word;
    k += std::to_string(item);
    return k;
}

std::string fitted_item(int car, std::string_view word) {
    std::string k = std::to_string(car);
    k += word;
    k += "ID";
    return k;
}

std::string per_car(std::string_view stem, int car) {
    return indexed_key(stem, car);
}
}  // namespace garage_keys

int clamp_saved_index(int value, int count, std::string_view who, std::string_view what) {
    const int top = std::max(count - 1, 0);
    if (value >= 0 && value <= top) return value;
    // With 4 levels, a saved 7 gives 3 and a saved -1 gives 0. For an empty list top is 0, which
    // keeps the clamp's bounds in order.
    const int clamped = std::clamp(value, 0, top);
    engine::log::warning(std::string(who) + ": saved " + std::string(what) + " " + std::to_string(value) +
                         " is outside 0.." + std::to_string(top) + "; using " + std::to_string(clamped));
    return clamped;
}

int repair_saved_choice(int value, int count, std::string_view who, std::string_view what) {
    if (value >= 0 && value < count) return value;
    if (value == 0) return 0;  // an empty list: nothing to warn about
    engine::log::warning(std::string(who) + ": saved " + std::string(what) + " " + std::to_string(value) +
                         " names none of " + std::to_string(count) + "; using 0");
    return 0;
}

int selected_car(engine::PrefStore& prefs, int car_count, std::string_view who) {
    const int saved = prefs.get_int(keys::kCarId);
    const int car = repair_saved_choice(saved, car_count, who, "car \"CarID\"");
    // An empty car list proves nothing about the saved number, so it is then left in the store.
    if (car != saved && car_count > 0) prefs.set_int(keys::kCarId, car);
    return car;
}

bool is_car_owned(const engine::PrefStore& prefs, int car) {
    return prefs.get_int(garage_keys::per_car(garage_keys::kCar, car)) == keys::kOwnedMark;
}

}  // namespace game
