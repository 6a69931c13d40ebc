// The statistics screen: lifetime counters of the saved progress and the experience bar.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class Statistics : public engine::Component {
public:
    /// Labels of the lifetime counters of the same names. [Default: none]
    engine::Handle<engine::Text> TotalPassed;
    engine::Handle<engine::Text> TotalFailed;
    engine::Handle<engine::Text> PassedLevels;
    engine::Handle<engine::Text> TotalCollisions;
    /// Coins, shown as "250 $". [Default: none]
    engine::Handle<engine::Text> TotalScores;
    /// Experience as a number: the bar's value after clamping. [Default: none]
    engine::Handle<engine::Text> levelXpTXT;
    /// Experience bar; its maximum caps what it shows. [Default: none]
    engine::Handle<engine::Slider> levelXP;

    void awake() override { LoadState(); }
    void LoadState();
};

void register_statistics(engine::TypeRegistry& reg);

}  // namespace game
