/*
 * Puts agents into the scene's crowd and takes them out, and reads their position, velocity and
 * state from the crowd. world_ and index_ together say whether an agent has joined; until then the
 * queries answer false or zero, while a speed or destination set early is still stored in the
 * component.
 */
#include "engine/nav/nav_agent.h"

#include <DetourCrowd.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_world.h"

namespace engine {

void NavSurface::append_to(NavGeometry& g) const {
    const Transform& t = object().transform();
    const float hx = size.x * 0.5f, hz = size.y * 0.5f;
    g.add_quad(t.transform_point({-hx, 0, -hz}), t.transform_point({-hx, 0, hz}), t.transform_point({hx, 0, hz}),
               t.transform_point({hx, 0, -hz}), surface);
}

void NavMeshAgent::on_enable() {
    if (NavWorld* w = engine().services().nav) w->add_agent(*this);
}

void NavMeshAgent::on_disable() {
    if (world_) world_->remove_agent(*this);
}

void NavMeshAgent::set_speed(float s) {
    speed = s;
    if (!world_ || index_ < 0 || !world_->crowd()) return;
    // Detour takes the whole parameter set, so the current one is copied and one value changed. A
    // held or towed agent stays at zero, so a new speed cannot set it moving.
    dtCrowdAgentParams p = world_->crowd()->getAgent(index_)->params;
    p.maxSpeed = held_ || towed_ ? 0.0f : s;
    world_->crowd()->updateAgentParameters(index_, &p);
}

bool NavMeshAgent::set_destination(const glm::vec3& target) {
    target_ = target;
    has_target_ = true;
    // An agent off the mesh was warned about when it joined; it keeps the target and stands.
    if (!is_on_nav_mesh()) return false;
    if (world_->place_target(*this)) return true;
    has_target_ = false;
    log::warning("NavMeshAgent: destination (" + std::to_string(target.x) + ", " + std::to_string(target.y) + ", " +
                 std::to_string(target.z) + ") of '" + object().name() + "' is off its navigation surfaces");
    return false;
}

void NavMeshAgent::stop() {
    hold_requested_ = true;
}

bool NavMeshAgent::is_on_nav_mesh() const {
    if (!world_ || index_ < 0 || !world_->crowd()) return false;
    return world_->crowd()->getAgent(index_)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::has_arrived() const {
    if (!has_target_ || !is_on_nav_mesh()) return false;
    const float* p = world_->crowd()->getAgent(index_)->npos;
    const float dx = p[0] - target_.x, dz = p[2] - target_.z;
    // Height is ignored. The small constant keeps arrival possible at a stoppingDistance of 0,
    // where it allows 0.01 wu; at 0.05 the limit is sqrt(0.0026), about 0.051.
    return dx * dx + dz * dz <= stoppingDistance * stoppingDistance + 1e-4f;
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!is_on_nav_mesh()) return glm::vec3(0.0f);
    const float* v = world_->crowd()->getAgent(index_)->vel;
    return {v[0], v[1], v[2]};
}

}  // namespace engine
