// The pause panel of a level scene: pause and resume buttons set the game speed (0 stops
// everything on game time, physics included), and show/hide and scene buttons for its
// sub-panels. The speed outlives scene loads, so every way out of a paused level sets it back.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class duraklatmaEkrani : public engine::Component {
public:
    void pauseTusu();
    void pauseKapatTusu();
    void SetTrue(engine::SceneObject* target);
    void SetFalse(engine::SceneObject* target);
    void LoadLevel(const std::string& name);
};

void register_pause_panel(engine::TypeRegistry& reg);

}  // namespace game
