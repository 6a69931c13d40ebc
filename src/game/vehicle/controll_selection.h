// The control chooser of the options screen: stores the player's choice of steering under
// "ControlType". A driving scene reads it when it starts, so a choice made while driving
// takes effect at the next level.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace game {

class ControllSelection : public engine::Component {
public:
    // 0 steering wheel, 1 arrow buttons, 3 tilt; other values select no steering source.
    void SelectControl(int id);
    // Hides `target` (closes the chooser panel).
    void SetFalse(engine::SceneObject* target);
};

}  // namespace game
