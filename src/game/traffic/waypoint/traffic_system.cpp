/*
 * Holds the lookups that traffic cars make on the lane network and the toggle that switches those
 * cars on and off. Cars reach lanes by number through TrafficSystem::segment, test their position
 * with Segment::IsOnSegment and aim at points from waypoint_position. At start the network is
 * checked and warnings are logged, but nothing is changed and the scene runs on. Links are handles
 * that may be empty, so these lookups report a missing lane or point by null or false.
 */
#include "game/traffic/waypoint/traffic_system.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "game/traffic/waypoint/intersection.h"

namespace TrafficSimulation {

// --- TrafficSystem ----------------------------------------------------------------------------

std::vector<Waypoint*> TrafficSystem::GetAllWaypoints() const {
    std::vector<Waypoint*> all;
    for (const auto& s : segments) {
        const Segment* lane = s.get();
        if (!lane) continue;
        for (const auto& w : lane->waypoints) {
            if (Waypoint* p = w.get()) all.push_back(p);
        }
    }
    return all;
}

void TrafficSystem::SaveTrafficSystem() {
    std::vector<Intersection*> crossings;
    engine().find_all(crossings, true);
    for (Intersection* c : crossings) c->SaveIntersectionStatus();
}

void TrafficSystem::ResumeTrafficSystem() {
    std::vector<Intersection*> crossings;
    engine().find_all(crossings, true);
    for (Intersection* c : crossings) c->ResumeIntersectionStatus();
}

Segment* TrafficSystem::segment(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= segments.size()) return nullptr;
    // Null too when the slot's lane is missing, so callers test the result even for an id in
    // range.
    return segments[static_cast<size_t>(id)].get();
}

unsigned TrafficSystem::ray_mask() {
    // The mask is kept after the first call, so later edits of collisionLayers have no effect.
    if (mask_ready_) return mask_;
    mask_ = engine::layers::bit(engine::layers::from_name("AutonomousVehicle") % engine::layers::kCount);
    for (const std::string& name : collisionLayers) {
        const int layer = engine::layers::from_name(name);
        if (layer < 0) {
            engine::log::warning("Traffic: unknown collision layer '" + name + "' is left out of the obstacle rays");
            continue;
        }
        mask_ |= engine::layers::bit(layer % engine::layers::kCount);
    }
    mask_ready_ = true;
    return mask_;
}

void TrafficSystem::start() {
    ray_mask();
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment* lane = segments[i].get();
        const std::string at = "Traffic: lane " + std::to_string(i);
        if (!lane) {
            engine::log::warning(at + " is missing; cars sent there stop");
            continue;
        }
        // Cars read a lane's id and later use it as an index: a lane at position 3 with id 5 would
        // send a car found on it to segments[5].
        if (lane->id != static_cast<int>(i)) {
            engine::log::warning(at + " has id " + std::to_string(lane->id) + "; ids must equal list positions");
        }
        if (lane->waypoints.empty()) {
            engine::log::warning(at + " has no waypoints; cars sent there stop");
        } else if (lane->waypoints.size() == 1) {
            engine::log::warning(at + " has a single waypoint; no position is ever on it");
        }
        if (lane->nextSegments.empty()) {
            engine::log::warning(at + " ends with no next lane; cars continue on lane 0");
        }
    }
}

// --- Segment ----------------------------------------------------------------------------------

bool on_piece(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p, float t) {
    // The excess is zero on the piece and grows with the detour, so the tolerance is not a
    // sideways distance. On a 10 m piece with t = 0.1, a point 0.5 m beside the middle gives about
    // 0.05 and passes, while 1 m gives about 0.2 and fails. Longer pieces allow more sideways
    // room. The lower bound lets rounding push the excess slightly below zero.
    const float e = glm::distance(a, p) + glm::distance(b, p) - glm::distance(a, b);
    return -t < e && e < t;
}

bool Segment::IsOnSegment(const glm::vec3& p) const {
    // A lane outside any traffic system uses the traffic system's default tolerance.
    const TrafficSystem* ts = object().get_component_in_parent<TrafficSystem>();
    const float t = ts ? ts->segDetectThresh : TrafficSystem{}.segDetectThresh;
    glm::vec3 a, b;
    for (int i = 0; i + 1 < waypoint_count(); ++i) {
        // One missing waypoint takes out both pieces that touch it; its neighbours are not joined
        // across the gap.
        if (!waypoint_position(i, a) || !waypoint_position(i + 1, b)) continue;
        if (on_piece(a, b, p, t)) return true;
    }
    return false;
}

bool Segment::waypoint_position(int i, glm::vec3& out) const {
    // `out` keeps its old value on failure.
    if (i < 0 || i >= waypoint_count()) return false;
    const Waypoint* w = waypoints[static_cast<size_t>(i)].get();
    if (!w) return false;
    out = w->transform().position();
    return true;
}

// --- Waypoint ---------------------------------------------------------------------------------

void Waypoint::Refresh(int _newId, Segment* _newSegment) {
    segment = engine::Handle<Segment>(_newSegment);
    object().set_name("Waypoint-" + std::to_string(_newId));
    object().set_tag("Waypoint");
    object().set_layer(engine::layers::kDefault);
    RemoveCollider();
}

void Waypoint::RemoveCollider() {
    if (auto* sphere = object().get_component<engine::SphereCollider>()) sphere->destroy();
}

// --- Deactivate -------------------------------------------------------------------------------

void Deactivate::start() {
    std::vector<engine::SceneObject*> found;
    engine().find_all_with_tag("AutonomousVehicle", found);
    vehicles.clear();
    for (engine::SceneObject* o : found) vehicles.emplace_back(o);
    ts = engine::Handle<TrafficSystem>(engine().find_first<TrafficSystem>(true));
}

void Deactivate::update() {
    if (engine().dev() && engine().input().key_down(engine::Key::Space)) Toggle();
}

void Deactivate::Toggle() {
    TrafficSystem* system = ts.get();
    if (!isActive) {
        for (const auto& v : vehicles) {
            if (engine::SceneObject* o = v.get()) o->set_active(true);
        }
        isActive = true;
        // Cars are switched on before the crossings restore their status, and when pausing the
        // lists are saved before the cars are switched off, so both steps run with the cars
        // active.
        if (system) system->ResumeTrafficSystem();
    } else {
        isActive = false;
        if (system) system->SaveTrafficSystem();
        for (const auto& v : vehicles) {
            if (engine::SceneObject* o = v.get()) o->set_active(false);
        }
    }
}

}  // namespace TrafficSimulation
