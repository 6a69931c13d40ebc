// A walker's step: the figure below an object bobs and rocks with the ground its object covers,
// one bob per step, so a pedestrian moved by navigation or a script walks instead of sliding,
// and stands still when it stops.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::kit {

class WalkBob : public Component {
public:
    /// The figure that bobs (a child of this object). [Default: none]
    ObjectRef figure;
    /// Ground covered by one step. [Units: m] [Limit: > 0] [Default: 0.7]
    float stride = 0.7f;
    /// Rise of the figure at the middle of a step. [Units: m] [Limit: >= 0] [Default: 0.05]
    float lift = 0.05f;
    /// Side-to-side rock of the figure. [Units: deg] [Limit: >= 0] [Default: 4]
    float rock = 4.0f;

    void start() override;
    void late_update() override;

    // How far into the walk it is: steps taken, times 2 pi.
    float phase() const { return phase_; }

private:
    glm::vec3 last_{0.0f};
    glm::vec3 rest_{0.0f};  // the figure's local position standing still
    float phase_ = 0.0f;
    bool started_ = false;
};

}  // namespace engine::kit
