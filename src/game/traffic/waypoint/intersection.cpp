#include "game/traffic/waypoint/intersection.h"

#include <algorithm>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_state/player_options.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"

namespace TrafficSimulation {

namespace {
bool lists(const std::vector<engine::Handle<Segment>>& lanes, int id) {
    for (const auto& h : lanes) {
        if (const Segment* s = h.get(); s && s->id == id) return true;
    }
    return false;
}
bool contains(const std::vector<engine::ObjectRef>& cars, const engine::SceneObject* car) {
    for (const auto& c : cars) {
        if (c.get() == car) return true;
    }
    return false;
}
void remove(std::vector<engine::ObjectRef>& cars, const engine::SceneObject* car) {
    std::erase_if(cars, [car](const engine::ObjectRef& c) { return c.get() == car; });
}
VehicleAI* driver(engine::SceneObject* car) {
    return car ? car->get_component<VehicleAI>() : nullptr;
}
void set_status(engine::SceneObject* car, Status s) {
    if (VehicleAI* ai = driver(car)) ai->vehicleStatus = s;
}
int lane_of(engine::SceneObject* car) {
    const VehicleAI* ai = driver(car);
    return ai ? ai->GetSegmentVehicleIsIn() : -1;
}
}  // namespace

void Intersection::start() {
    vehiclesQueue.reserve(16);
    vehiclesInIntersection.reserve(16);
    scratch_.reserve(16);
    if (intersectionType != IntersectionType::TRAFFIC_LIGHT) return;
    if (lightsNbr1.empty() || lightsNbr2.empty()) {
        engine::log::warning("Traffic: light crossing '" + object().name() + "' has a light group with no lanes");
    }
    if (lightsDuration > 0.0f) invoke([this] { SwitchLights(); }, lightsDuration, lightsDuration);
}

void Intersection::update() {
    forget_destroyed_cars();
    break_stall();
}

void Intersection::break_stall() {
    const double now = engine().time().time;
    if (intersectionType != IntersectionType::STOP || vehiclesQueue.empty() || vehiclesInIntersection.empty()) {
        last_change_ = now;
        return;
    }
    if (now - last_change_ < kStallAfter) return;
    last_change_ = now;
    const glm::vec3 middle = transform().position();
    engine::SceneObject* nearest = nullptr;
    float best = 0.0f;
    for (const auto& c : vehiclesQueue) {
        engine::SceneObject* car = c.get();
        if (!car || driver(car) == nullptr || driver(car)->vehicleStatus != Status::STOP) continue;
        const float d = glm::distance(car->transform().position(), middle);
        if (!nearest || d < best) {
            nearest = car;
            best = d;
        }
    }
    if (!nearest) return;
    // Formatted on the stack: a stall is part of a busy game, and its frame allocates nothing.
    char line[512];
    std::snprintf(line, sizeof line, "Traffic: crossing '%s' has not moved for %d s; '%s' waiting in it goes on",
                  object().name().c_str(), static_cast<int>(kStallAfter), nearest->name().c_str());
    engine::log::warning(line);
    set_status(nearest, Status::GO);
}

void Intersection::forget_destroyed_cars() {
    auto dead = [](const engine::ObjectRef& c) { return c.get() == nullptr; };
    const bool admitted_gone = std::erase_if(vehiclesInIntersection, dead) > 0;
    const bool queued_gone = std::erase_if(vehiclesQueue, dead) > 0;
    if ((admitted_gone || queued_gone) && intersectionType == IntersectionType::STOP &&
        vehiclesInIntersection.empty() && !vehiclesQueue.empty()) {
        set_status(vehiclesQueue.front().get(), Status::GO);
    }
}

void Intersection::on_trigger_enter(engine::Collider& other) {
    engine::SceneObject* car = &other.object();
    if (IsAlreadyInIntersection(car) || engine().time().time_since_level_load() < 0.5) return;
    if (!car->compare_tag("AutonomousVehicle")) return;
    if (intersectionType == IntersectionType::STOP) {
        TriggerStop(car);
    } else {
        TriggerLight(car);
    }
}

void Intersection::on_trigger_exit(engine::Collider& other) {
    engine::SceneObject* car = &other.object();
    if (!car->compare_tag("AutonomousVehicle")) return;
    if (intersectionType == IntersectionType::STOP) {
        ExitStop(car);
    } else {
        ExitLight(car);
    }
}

void Intersection::TriggerStop(engine::SceneObject* _vehicle) {
    last_change_ = engine().time().time;
    if (IsPrioritySegment(lane_of(_vehicle))) {
        set_status(_vehicle, Status::SLOW_DOWN);
        vehiclesInIntersection.emplace_back(_vehicle);
    } else if (vehiclesQueue.empty() && vehiclesInIntersection.empty()) {
        vehiclesInIntersection.emplace_back(_vehicle);
        set_status(_vehicle, Status::SLOW_DOWN);
    } else {
        set_status(_vehicle, Status::STOP);
        vehiclesQueue.emplace_back(_vehicle);
    }
}

void Intersection::ExitStop(engine::SceneObject* _vehicle) {
    last_change_ = engine().time().time;
    set_status(_vehicle, Status::GO);
    remove(vehiclesInIntersection, _vehicle);
    remove(vehiclesQueue, _vehicle);
    forget_destroyed_cars();
    if (!vehiclesQueue.empty() && vehiclesInIntersection.empty()) set_status(vehiclesQueue.front().get(), Status::GO);
}

void Intersection::TriggerLight(engine::SceneObject* _vehicle) {
    if (IsRedLightSegment(lane_of(_vehicle))) {
        set_status(_vehicle, Status::STOP);
        vehiclesQueue.emplace_back(_vehicle);
    } else {
        set_status(_vehicle, Status::GO);
    }
}

void Intersection::ExitLight(engine::SceneObject* _vehicle) {
    set_status(_vehicle, Status::GO);
    // A car that leaves while listed (pushed out, or released and gone) no longer waits here.
    remove(vehiclesQueue, _vehicle);
}

bool Intersection::IsPrioritySegment(int _vehicleSegment) const {
    return lists(prioritySegments, _vehicleSegment);
}

bool Intersection::IsRedLightSegment(int _vehicleSegment) const {
    return currentRedLightsGroup == 1 ? lists(lightsNbr1, _vehicleSegment) : lists(lightsNbr2, _vehicleSegment);
}

bool Intersection::IsAlreadyInIntersection(const engine::SceneObject* _target) const {
    return contains(vehiclesInIntersection, _target) || contains(vehiclesQueue, _target);
}

void Intersection::SwitchLights() {
    if (currentRedLightsGroup == 1) {
        currentRedLightsGroup = 2;
    } else if (currentRedLightsGroup == 2) {
        currentRedLightsGroup = 1;
    }
    invoke([this] { MoveVehiclesQueue(); }, orangeLightDuration);
}

void Intersection::MoveVehiclesQueue() {
    scratch_.clear();
    for (const auto& c : vehiclesQueue) {
        engine::SceneObject* car = c.get();
        if (!car) continue;
        if (!IsRedLightSegment(lane_of(car))) {
            set_status(car, Status::GO);
        } else {
            scratch_.push_back(c);
        }
    }
    vehiclesQueue.swap(scratch_);
}

void Intersection::SaveIntersectionStatus() {
    // The remembered lists are the live ones: entries are the same cars, so a resume gives each
    // car the status it has at that moment.
    memVehiclesQueue = vehiclesQueue;
    memVehiclesInIntersection = vehiclesInIntersection;
}

void Intersection::ResumeIntersectionStatus() {
    auto resume = [](std::vector<engine::ObjectRef>& live, const std::vector<engine::ObjectRef>& mem) {
        for (const auto& c : live) {
            for (const auto& m : mem) {
                if (m.get() != c.get() || !m.get()) continue;
                if (VehicleAI* ai = driver(c.get())) ai->vehicleStatus = driver(m.get())->vehicleStatus;
                break;
            }
        }
    };
    resume(vehiclesInIntersection, memVehiclesInIntersection);
    resume(vehiclesQueue, memVehiclesQueue);
}

void RedLightStatus::start() {
    const bool safe = engine().has_prefs() && game::options::option(engine().prefs(), game::options::kColourBlind) != 0;
    const game::options::StateColours c = game::options::state_colours(safe);
    go_ = c.good;
    stop_ = c.stop;
    update();
}

void RedLightStatus::update() {
    const Intersection* crossing = intersection.get();
    engine::MeshRenderer* lamp = pointLight.get();
    if (!crossing || !lamp) return;
    const bool red = lightGroupId == crossing->currentRedLightsGroup;
    lamp->material().set_color("_EmissionColor", red ? stop_ : go_);
}

}  // namespace TrafficSimulation
