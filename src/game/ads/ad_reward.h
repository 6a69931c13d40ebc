// What the ad components share: the networks of the running game, and paying a reward.
#pragma once

#include <cstdint>
#include <optional>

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
