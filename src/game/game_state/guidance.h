// Guidance of the player's car towards a point: its indicators blink on the side of the
// target. Parking's checkpoints drive it and the car shows it, and neither knows the other's
// classes: the car's component implements this, parking finds it on the object tagged
// "Player".
#pragma once

namespace engine {
class SceneObject;
}

namespace game {

class Guidance {
public:
    // The point to guide towards; nullptr keeps both lamps as they are.
    virtual void SetTarget(engine::SceneObject* newTarget) = 0;
    virtual void set_guiding(bool on) = 0;

protected:
    ~Guidance() = default;
};

}  // namespace game
