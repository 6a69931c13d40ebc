#include "engine/kit/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace engine::kit {
namespace {

// A pointer this close to the centre gives no usable angle.
constexpr float kDeadRadius = 2.0f;  // px

bool pointer_angle(glm::vec2 pos, glm::vec2 centre, float& deg) {
    const glm::vec2 d = pos - centre;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || glm::dot(d, d) < kDeadRadius * kDeadRadius) return false;
    deg = glm::degrees(std::atan2(d.y, d.x));
    return true;
}

}  // namespace

float SteeringWheel::clamped_value() const {
    const float max = maximumSteeringAngle > 0.0f ? maximumSteeringAngle : 1.0f;
    return std::clamp(angle_ / max, -1.0f, 1.0f);
}

void SteeringWheel::pointer_down(glm::vec2 pos, glm::vec2 centre) {
    held_ = true;
    centre_ = centre;
    has_pointer_angle_ = pointer_angle(pos, centre_, last_pointer_deg_);
}

void SteeringWheel::drag(glm::vec2 pos) {
    if (!held_) return;
    float deg;
    if (!pointer_angle(pos, centre_, deg)) return;
    if (has_pointer_angle_) {
        // Counter-clockwise in screen space (y up) is a positive atan2 step: steering left.
        float step = deg - last_pointer_deg_;
        if (step > 180.0f) step -= 360.0f;
        if (step < -180.0f) step += 360.0f;
        const float max = std::max(maximumSteeringAngle, 0.0f);
        angle_ = std::clamp(angle_ - step, -max, max);
    }
    last_pointer_deg_ = deg;
    has_pointer_angle_ = true;
}

void SteeringWheel::pointer_up() {
    held_ = false;
}

void SteeringWheel::update() {
    if (held_ || angle_ == 0.0f) return;
    // Real time: the wheel is part of the screen, it settles even while the game is paused.
    const float step = std::max(releaseSpeed, 0.0f) * engine().time().unscaled_delta_time;
    angle_ = std::abs(angle_) <= step ? 0.0f : angle_ - std::copysign(step, angle_);
}

void SteeringWheel::late_update() {
    if (Image* picture = object().get_component<Image>()) picture->rotation = angle_;
}

}  // namespace engine::kit
