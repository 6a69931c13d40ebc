// A camera the player flies about freely while watching a kept run: W and S forwards and
// back, A and D sideways, E and Q up and down (Shift: three times as fast), and a
// drag with the mouse or a finger (starting off the interface) turns it; a game controller's
// left stick flies it. It runs on real time, so it flies the same at any game speed. Shown
// for the first time, it stands behind and above the car (tag "Player"), looking at it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class FlyCamera : public engine::Component {
public:
    /// Flying speed. [Units: m/s] [Limit: > 0] [Default: 6]
    float speed = 6.0f;
    /// Turn per pixel dragged. [Units: degrees] [Limit: > 0] [Default: 0.25]
    float lookSpeed = 0.25f;

    void on_enable() override;
    void update() override;

    // Stands behind and above `target`'s position looking at it (also what the first showing does).
    void look_at_from_behind(const glm::vec3& target, const glm::vec3& forward);

private:
    void apply();

    float yaw_ = 0.0f;     // degrees about +y
    float pitch_ = 20.0f;  // degrees, positive looks down
    bool placed_ = false;
    bool dragging_ = false;
};

void register_fly_camera(engine::TypeRegistry& reg);

}  // namespace game
