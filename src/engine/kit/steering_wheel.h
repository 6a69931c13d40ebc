// The on-screen steering wheel's logic: dragging turns it about its centre, letting go
// returns it to the middle. The picture on its object (an Image) is turned to angle() every
// frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::kit {

class SteeringWheel : public Component {
public:
    /// Furthest the wheel turns either way. [Units: degrees] [Limit: > 0] [Default: 200]
    float maximumSteeringAngle = 200.0f;
    /// Speed at which a released wheel returns to the middle. [Units: degrees/s] [Limit: >= 0] [Default: 300]
    float releaseSpeed = 300.0f;

    // Pointer positions in screen pixels, origin bottom-left (as input reports them).
    void pointer_down(glm::vec2 pos, glm::vec2 centre);
    void drag(glm::vec2 pos);
    void pointer_up();

    // Degrees, positive clockwise on screen (steering right).
    float angle() const { return angle_; }
    // angle / maximum: -1 full left .. 1 full right.
    float clamped_value() const;
    bool is_held() const { return held_; }

    void update() override;
    void late_update() override;  // turns the picture to the angle the frame ended with

private:
    glm::vec2 centre_{0.0f};
    float last_pointer_deg_ = 0.0f;
    float angle_ = 0.0f;
    bool held_ = false;
    bool has_pointer_angle_ = false;
};

}  // namespace engine::kit
