// Turns the on-screen steering wheel with a finger (or the mouse, which stands in for one
// finger on desktop): a touch that begins on the wheel's picture grabs it, its movement turns
// it and lifting it lets go. Sits on the wheel widget, beside the kit's SteeringWheel, whose
// clamped value `InputSystem` reads.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
namespace kit {
class SteeringWheel;
}
}  // namespace engine

namespace game {

class SteeringWheelDrag : public engine::Component {
public:
    /// The wheel turned; the SteeringWheel on this object when empty. [Default: none]
    engine::Handle<engine::kit::SteeringWheel> wheel;

    void start() override;
    void update() override;
    void on_disable() override;

private:
    void let_go();

    int finger_ = -1;  // id of the finger holding the wheel, -1 none
};

void register_steering_wheel_drag(engine::TypeRegistry& reg);

}  // namespace game
