/*
 * Turns the ground an object covers between frames into a phase and poses its figure from that;
 * start() must first record the rest pose the bob is added to.
 */
#include "engine/kit/walk_bob.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_object.h"

namespace engine::kit {

void WalkBob::start() {
    last_ = transform().position();
    if (SceneObject* f = figure.get()) rest_ = f->transform().local_position();
    started_ = true;
}

void WalkBob::late_update() {
    SceneObject* f = figure.get();
    if (!f || !started_) return;
    const glm::vec3 now = transform().position();
    const glm::vec2 moved{now.x - last_.x, now.z - last_.z};
    last_ = now;
    const float distance = glm::length(moved);
    // A jump (a respawn, a teleport) is not walking.
    if (stride > 0.0f && distance < stride * 4.0f) {
        // Half a turn per stride: at stride 0.7, 0.35 m adds pi/2, the bob's top, and the next
        // step rocks the other way.
        phase_ = std::fmod(phase_ + distance / stride * glm::pi<float>(), glm::two_pi<float>());
    }
    const float s = std::sin(phase_);
    f->transform().set_local_position(rest_ + glm::vec3(0.0f, std::abs(s) * lift, 0.0f));
    f->transform().set_local_euler_angles({0.0f, 0.0f, s * rock});
}

}  // namespace engine::kit
