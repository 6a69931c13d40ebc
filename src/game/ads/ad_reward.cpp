#include "game/ads/ad_reward.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/kit/ads/ad_networks.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack.h"
#include "game/game_state/saved_progress.h"
#include "game/garage/wallet.h"

namespace game {

engine::ads::AdServices* ad_services(engine::Engine& engine) {
    return engine.ads();
}

std::optional<Balances> grant_reward(engine::Component& from, int32_t coins, int32_t gercek) {
    engine::PrefStore& prefs = from.engine().prefs();
    bool kept = false;
    {
        // The reward and its bookkeeping are one action: a game killed now keeps all or nothing.
        engine::PrefScope reward(prefs);
        if (gercek != 0) add_saved_int(prefs, keys::kGercek, gercek);
        if (coins != 0) add_saved_int(prefs, keys::kCoins, coins);
        kept = keep_action(reward, from.engine());
    }
    // The wallet shows what it last read; it reads the store again so the player sees the reward.
    if (T_Money* wallet = find_wallet(from)) wallet->Refresh();
    if (!kept) return std::nullopt;
    return Balances{prefs.get_int(keys::kCoins), prefs.get_int(keys::kGercek)};
}

}  // namespace game
