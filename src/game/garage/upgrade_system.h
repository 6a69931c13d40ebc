// The garage's upgrade panel: engine, speed and brake levels of the selected car, bought one
// level at a time with coins. Levels live under "Engine" + n, "Speed" + n and "Brake" + n.
//
// Kept as the game has always had them: an upgrade needs strictly more coins than its price (a
// car needs only as many), the level label reads " /10" after an upgrade whatever the maximum,
// and the price label reads "Completed" above level 9.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/garage/garage_codecs.h"

namespace engine {
class AudioSource;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class T_Money;

class UpgradeSystem : public engine::Component {
public:
    /// Levels of the selected car, as last read or bought. [Default: 0]
    int tEngine = 0;
    int tSpeed = 0;
    int tBrake = 0;
    /// Highest level. [Limit: >= 0] [Default: 10]
    int maxUpgradeLevel = 10;
    /// Level labels ("3 /10"). [Default: none]
    engine::Handle<engine::Text> EngineTXT;
    engine::Handle<engine::Text> SpeedTXT;
    engine::Handle<engine::Text> BrakeTXT;
    /// Coin price of going from level i to i + 1 (>= 0). [Default: empty]
    PriceList enginePrice;
    PriceList speedPrice;
    PriceList brakePrice;
    /// Price labels. [Default: none]
    engine::Handle<engine::Text> enginePriceText;
    engine::Handle<engine::Text> speedPriceText;
    engine::Handle<engine::Text> brakePriceText;
    /// Played on a successful upgrade. [Default: none]
    engine::Handle<engine::AudioSource> boxSound;
    /// Panel shown when coins are short. [Default: none]
    engine::ObjectRef Shop;
    /// The scene's wallet, found at start when not set. [Default: none]
    engine::Handle<T_Money> tMoney;
    /// Toggled together by OpenUpgrade. [Default: none]
    engine::ObjectRef upgradeMenu;
    engine::ObjectRef controlls;

    void start() override;

    void LoadUpgrade();
    void EngineUpgrade();
    void SpeedUpgrade();
    void BrakeUpgrade();
    void ToggleUpgradeMenu(engine::SceneObject* target);
    void OpenUpgrade();

    // One upgrade line: its level field, prices, labels and key stem.
    struct Line {
        int UpgradeSystem::*level;
        PriceList UpgradeSystem::*price;
        engine::Handle<engine::Text> UpgradeSystem::*levelText;
        engine::Handle<engine::Text> UpgradeSystem::*priceText;
        std::string_view key;
    };

private:
    void load(const Line& line, int car);
    void upgrade(const Line& line);
    void show_price(const Line& line);
};

void register_upgrade_system(engine::TypeRegistry& reg);

}  // namespace game
