// The game's first-run seeding of saved progress, its developer keys and small button helpers.
//
// Every scene that can be the first one a player sees carries one, so that every pack has its
// first level open before any level select reads an unlock key.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class PrefStore;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class MainUtility : public engine::Component {
public:
    /// Loading cover shown by LoadLevel. [Default: none]
    engine::ObjectRef Loading;
    /// Exit menu that the Escape key shows and hides. [Default: none]
    engine::ObjectRef exitMenu;
    /// Coins given on the first run. [Units: coins] [Default: 10000]
    int32_t startingScore = 10000;
    /// Second currency given on the first run. [Units: gercek] [Default: 0]
    int32_t gercekPara = 0;
    /// Layout values kept for scenes that set them; nothing reads them. [Default: 960, 480]
    int32_t xx = 960;
    int32_t yy = 480;

    void awake() override;
    void update() override;

    void Exit();
    void SetTrue(engine::SceneObject* target);
    void SetFalse(engine::SceneObject* target);
    void ToggleObject(engine::SceneObject* target);
    void LoadLevel(const std::string& name);
    void OpenURL(const std::string& val);
};

// The first-run seeding: nothing when "FirstRun" holds 3, otherwise every pack's first level
// opened, starting balances, car 0 and variant 0 of every part owned by every car. False when
// the seeds could not be saved (nothing of them is kept; the next start seeds again).
bool seed_first_run(engine::PrefStore& prefs, int32_t starting_coins, int32_t starting_gercek);

void register_main_utility(engine::TypeRegistry& reg);

}  // namespace game
