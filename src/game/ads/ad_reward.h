// What the ad components share: the networks of the running game, and paying a reward.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/kit/ads/ad_networks.h"

namespace engine {
class Component;
class Engine;
class PrefStore;
namespace ads {
class AdServices;
}
}  // namespace engine

namespace game {

// The ad services of the running game, or nullptr (then every ad component stays idle).
engine::ads::AdServices* ad_services(engine::Engine& engine);

// An ad component's id, placement or test-mode field starts at the built-in setting; still
// there when the component wakes, it takes the running game's setting (content/ads.json). A
// value the scene set stays.
template <class T>
void take_setting(engine::Engine& engine, T& field, T engine::ads::AdSettings::*setting) {
    const engine::ads::AdServices* ads = ad_services(engine);
    if (ads && field == engine::ads::builtin_settings().*setting) field = ads->settings().*setting;
}
// The same for an ad-unit id of the test or the game set.
inline void take_setting(engine::Engine& engine, std::string& field,
                         engine::ads::AdUnitIds engine::ads::AdSettings::*set,
                         std::string engine::ads::AdUnitIds::*id) {
    const engine::ads::AdServices* ads = ad_services(engine);
    if (ads && field == engine::ads::builtin_settings().*set.*id) field = ads->settings().*set.*id;
}

struct Balances {
    int32_t coins = 0;
    int32_t gercek = 0;
};

// Adds a reward to "Coins" and "Gercek" in one store transaction, each saturating at the
// 32-bit limits, shows it on the scene's wallet (garage, shop), and returns the new balances
// as stored. Nothing when the store did not keep it: the player has been told, and the caller
// shows no gain and leaves its offer open.
std::optional<Balances> grant_reward(engine::Component& from, int32_t coins, int32_t gercek);

}  // namespace game
