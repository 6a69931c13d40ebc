// An anti-roll bar on one axle of the player's car: when one wheel's spring is more compressed
// than the other's, the bar pushes that side up and the other down, so the body leans less in
// a fast turn.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
class WheelCollider;
}  // namespace engine

namespace game {

class antiroll : public engine::Component {
public:
    /// The axle's left and right wheels. [Default: none]
    engine::Handle<engine::WheelCollider> WheelL;
    engine::Handle<engine::WheelCollider> WheelR;
    /// Bar stiffness: force per unit of travel difference. [Units: N] [Limit: >= 0] [Default: 5000]
    float AntiRollValue = 5000.0f;

    void fixed_update() override;
};

// Suspension travel of a wheel: 0 fully compressed, 1 fully extended (also off the ground).
float wheel_travel(const engine::WheelCollider& wheel, bool& grounded);

void register_anti_roll(engine::TypeRegistry& reg);

}  // namespace game
