// A walking capsule moved by game code: move() sweeps it through the world, sliding along
// what it hits; it stands on what is below it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class CharacterController : public Component {
public:
    /// Capsule height, caps included. [Units: m] [Limit: >= 2·radius] [Default: 2]
    float height = 2.0f;
    /// Capsule radius. [Units: m] [Limit: > 0] [Default: 0.5]
    float radius = 0.5f;
    /// Capsule centre in the object's local space. [Units: m] [Default: (0, 0, 0)]
    glm::vec3 center{0.0f};
    /// Steepest ground that counts as standing. [Units: degrees] [Default: 45]
    float slopeLimit = 45.0f;
    /// Gap kept between the capsule and what it touches. [Units: m] [Default: 0.02]
    float skinWidth = 0.02f;

    // Moves by `delta` (world units), stopping at and sliding along obstacles.
    void move(const glm::vec3& delta);
    bool is_grounded() const { return grounded_; }
    glm::vec3 velocity() const { return velocity_; }

private:
    bool grounded_ = false;
    glm::vec3 velocity_{0.0f};
};

}  // namespace engine
