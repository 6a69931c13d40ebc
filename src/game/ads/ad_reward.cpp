#include "game/ads/ad_reward.h"

#include "engine/core/engine.h"
#include "engine/kit/ads/ad_networks.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"

namespace game {

engine::ads::AdServices* ad_services(engine::Engine& engine) {
    return engine.ads();
}

Balances grant_reward(engine::PrefStore& prefs, int32_t coins, int32_t gercek) {
    // The reward and its bookkeeping are one action: a game killed now keeps all or nothing.
    engine::PrefScope reward(prefs);
    if (gercek != 0) add_saved_int(prefs, keys::kGercek, gercek);
    if (coins != 0) add_saved_int(prefs, keys::kCoins, coins);
    Balances now{prefs.get_int(keys::kCoins), prefs.get_int(keys::kGercek)};
    reward.commit();
    return now;
}

}  // namespace game
