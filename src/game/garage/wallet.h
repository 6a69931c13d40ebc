// The garage's wallet of the two currencies: coins and gercek money.
//
// One wallet per garage or shop scene; the shop, the car selector, the upgrade panel and the
// free-coin button find it as the first T_Money of the scene. Level scoring and rewards write the
// same keys directly, so the wallet never trusts its memory: every change re-reads the stored
// balance, applies the change and writes it back in one store transaction, and memory follows the
// store. Balances saturate at the 32-bit limits.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
class PrefStore;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class T_Money : public engine::Component {
public:
    /// Coin balance as last read from or written to the store. [Default: 0]
    int totalMoney = 0;
    /// Store key of the coin balance. [Default: "Coins"]
    std::string totalMoneyKey = "Coins";
    /// Gercek-money balance as last read from or written to the store. [Default: 0]
    int gercekMoney = 0;
    /// Store key of the gercek-money balance. [Default: "Gercek"]
    std::string gercekMoneyKey = "Gercek";
    /// Labels showing the two balances. [Default: none]
    engine::Handle<engine::Text> totalMoneyText;
    engine::Handle<engine::Text> gercekMoneyText;
    /// Windows shown when a purchase lacks coins, respectively gercek money. [Default: none]
    engine::ObjectRef showOfferWindow;
    engine::ObjectRef showOfferWindowG;
    /// Taken from the wallet's own object at start. [Default: none]
    engine::Handle<engine::AudioSource> audioSource;
    /// Purchase and refusal sounds (synthesised clip names). [Default: "coin", "failure"]
    std::string buyClip = "coin";
    std::string errorClip = "failure";

    void start() override;
    void update() override;  // developer keys

    void UpdateDisplay();
    int GetMoney() const { return totalMoney; }
    int GetMoneyG() const { return gercekMoney; }
    // Add `value` (negative spends) to the stored balance, then show it.
    void SetMoney(int value);
    void ChangeMoney(int value) { SetMoney(value); }
    void SetMoneyG(int value);
    void ChangeMoneyG(int value) { SetMoneyG(value); }
    void PlayAudio(int id);

    // Reads both balances from the store into memory and the labels (writes made elsewhere).
    void Refresh();

private:
    void add(const std::string& key, int& balance, int value);
};

// The first wallet of the scene, hidden ones included; nullptr without one.
T_Money* find_wallet(engine::Component& from);

void register_wallet(engine::TypeRegistry& reg);

}  // namespace game
