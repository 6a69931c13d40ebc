#include "game/traffic/waypoint/intersection.h"

#include <algorithm>
#include <cstdio>
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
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
CrossingUser* user(engine::SceneObject* car) {
    return car ? car->get_component<CrossingUser>() : nullptr;
}
// A crossing user is held for STOP and goes for GO and SLOW_DOWN.
void set_status(engine::SceneObject* car, Status s) {
    if (VehicleAI* ai = driver(car)) {
        ai->vehicleStatus = s;
    } else if (CrossingUser* u = user(car)) {
        u->hold_at_crossing(s == Status::STOP);
    }
}
Status status_of(engine::SceneObject* car) {
    if (const VehicleAI* ai = driver(car)) return ai->vehicleStatus;
    if (const CrossingUser* u = user(car)) return u->held_at_crossing() ? Status::STOP : Status::GO;
    return Status::GO;
}

// Paths inside a crossing closer than this (centre lines) are taken to meet: two cars side by
// side on them would touch, corners cut included. Lanes side by side lie 3.5 m apart. [Units: m]
constexpr float kPathClearance = 2.5f;
// A car goes into a crossing only when the first this many metres of road beyond its path are
// free of standing cars (a car length and a gap): a queue reaching back into the crossing
// would stand across the crossing traffic's way. [Units: m]
constexpr float kExitLength = 6.0f;

float point_to_piece(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + t * ab);
}
float cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float piece_to_piece(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    const float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
    const float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return 0.0f;
    return std::min(
        {point_to_piece(a, c, d), point_to_piece(b, c, d), point_to_piece(c, a, b), point_to_piece(d, a, b)});
}
float point_to_line(glm::vec2 p, const glm::vec2* line, int count) {
    if (count == 1) return glm::distance(p, line[0]);
    float best = 1e30f;
    for (int i = 1; i < count; ++i) best = std::min(best, point_to_piece(p, line[i - 1], line[i]));
    return best;
}
float line_to_line(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b) {
    float best = 1e30f;
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t k = 1; k < b.size(); ++k) best = std::min(best, piece_to_piece(a[i - 1], a[i], b[k - 1], b[k]));
    return best;
}
std::vector<glm::vec2> points_of(const Segment& lane) {
    std::vector<glm::vec2> out;
    glm::vec3 p;
    for (int i = 0; i < lane.waypoint_count(); ++i)
        if (lane.waypoint_position(i, p)) out.emplace_back(p.x, p.z);
    return out;
}
int lane_of(engine::SceneObject* car) {
    const VehicleAI* ai = driver(car);
    return ai ? ai->GetSegmentVehicleIsIn() : -1;
}
}  // namespace

void Intersection::start() {
    remembered_paths_.reserve(32);
    vehiclesQueue.reserve(16);
    vehiclesInIntersection.reserve(16);
    scratch_.reserve(16);
    // The lanes are laid with the scene: their shapes inside the volume are known now, and
    // working them out here keeps the game's frames free of it.
    if (!paths_ready_) find_paths();
    if (intersectionType != IntersectionType::TRAFFIC_LIGHT) return;
    if (lightsNbr1.empty() || lightsNbr2.empty()) {
        engine::log::warning("Traffic: light crossing '" + object().name() + "' has a light group with no lanes");
    }
    if (lightsDuration > 0.0f) invoke([this] { SwitchLights(); }, lightsDuration, lightsDuration);
}

void Intersection::update() {
    forget_destroyed_cars();
    if (vehiclesQueue.empty()) return;
    if (intersectionType == IntersectionType::STOP) {
        // A car may be waiting for its way out to clear, which no arrival or departure tells.
        release_queue();
        break_stall();
    } else if (engine().time().time - last_switch_ >= orangeLightDuration) {
        release_green_queue();
    }
}

void Intersection::release_green_queue() {
    // Cars on green lanes that wait only for their way out: they go once it is clear.
    for (size_t i = 0; i < vehiclesQueue.size();) {
        engine::SceneObject* car = vehiclesQueue[i].get();
        if (car && !IsRedLightSegment(lane_of(car)) && exit_clear(car)) {
            set_status(car, Status::GO);
            vehiclesQueue.erase(vehiclesQueue.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void Intersection::find_paths() {
    paths_ready_ = true;
    const engine::BoxCollider* box = object().get_component<engine::BoxCollider>();
    const TrafficSystem* ts = trafficSystem.get() ? trafficSystem.get() : engine().find_first<TrafficSystem>(true);
    if (!box || !ts) return;
    const glm::vec3 half = box->size * 0.5f + glm::vec3(0.5f);
    std::vector<std::vector<glm::vec2>>& lines = lines_;
    for (const auto& h : ts->segments) {
        const Segment* lane = h.get();
        if (!lane || lane->waypoint_count() < 2) continue;
        bool inside = true;
        glm::vec3 p;
        for (int i = 0; i < lane->waypoint_count() && inside; ++i) {
            if (!lane->waypoint_position(i, p)) continue;
            const glm::vec3 local = transform().inverse_transform_point(p) - box->center;
            inside = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
        }
        if (!inside) continue;
        paths_.push_back(lane->id);
        lines.push_back(points_of(*lane));
        // The exit box: the first car length of road beyond the path's end, along its way out.
        const std::vector<glm::vec2>& line = lines.back();
        Exit out;
        if (line.size() >= 2 && lane->waypoint_position(lane->waypoint_count() - 1, p)) {
            glm::vec2 dir = line.back() - line[line.size() - 2];
            if (glm::length(dir) > 1e-4f) {
                dir = glm::normalize(dir);
                out.centre = p + glm::vec3(dir.x, 0.0f, dir.y) * kExitLength * 0.5f;
                out.rotation = engine::look_rotation(glm::vec3(dir.x, 0.0f, dir.y));
                out.valid = true;
            }
        }
        exits_.push_back(out);
    }
    const size_t n = paths_.size();
    conflicts_.assign(n * n, 0);
    priority_path_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        priority_path_[i] = IsPrioritySegment(paths_[i]);
        for (const auto& h : ts->segments) {
            const Segment* lane = h.get();
            if (!lane || !IsPrioritySegment(lane->id)) continue;
            for (const auto& next : lane->nextSegments)
                if (next.get() && next.get()->id == paths_[i]) priority_path_[i] = 1;
        }
        for (size_t k = i + 1; k < n; ++k) {
            const auto &a = lines[i], &b = lines[k];
            if (a.size() < 2 || b.size() < 2) continue;
            // Two ways out of one lane part where they start, one behind the other: no conflict.
            // Two ways into one lane (a merge), or ways that cross or pass close, conflict.
            const bool merge = glm::distance(a.back(), b.back()) < 0.5f;
            const bool split = glm::distance(a.front(), b.front()) < 0.5f;
            const bool meet = merge || (!split && line_to_line(a, b) < kPathClearance);
            conflicts_[i * n + k] = conflicts_[k * n + i] = meet;
        }
    }
}

int Intersection::path_index(int lane) const {
    for (size_t i = 0; i < paths_.size(); ++i)
        if (paths_[i] == lane) return static_cast<int>(i);
    return -1;
}

int Intersection::PathOf(engine::SceneObject* _vehicle) {
    if (!paths_ready_) find_paths();
    if (paths_.empty() || !_vehicle) return -1;
    for (const Listed& l : remembered_paths_)
        if (l.car.get() == _vehicle) return l.path;
    if (const VehicleAI* ai = driver(_vehicle)) {
        for (const int lane : {ai->currentTarget.segment, ai->futureTarget.segment, ai->pastTargetSegment})
            if (path_index(lane) >= 0) return lane;
        return -1;
    }
    const CrossingUser* u = user(_vehicle);
    if (!u) return -1;
    // The path whose two ends lie nearest the way the user is about to drive.
    glm::vec3 ahead[8];
    glm::vec2 way[8];
    const int count = u->way_ahead(ahead, 8);
    if (count <= 0) return -1;
    for (int i = 0; i < count; ++i) way[i] = {ahead[i].x, ahead[i].z};
    int best = -1;
    float best_cost = 3.0f;
    for (size_t i = 0; i < paths_.size(); ++i) {
        const std::vector<glm::vec2>& line = lines_[i];
        if (line.size() < 2) continue;
        const float cost = point_to_line(line.front(), way, count) + point_to_line(line.back(), way, count);
        if (cost < best_cost) {
            best_cost = cost;
            best = paths_[i];
        }
    }
    return best;
}

bool Intersection::PathsConflict(int laneA, int laneB) {
    if (!paths_ready_) find_paths();
    if (paths_.empty()) return false;  // nothing known of the crossing's shape: the lanes decide alone
    const int a = path_index(laneA), b = path_index(laneB);
    if (a < 0 || b < 0) return true;  // a car off every path may be anywhere inside
    if (a == b) return false;
    return conflicts_[static_cast<size_t>(a) * paths_.size() + static_cast<size_t>(b)] != 0;
}

bool Intersection::waited_long(engine::SceneObject* car) const {
    if (!car || status_of(car) != Status::STOP) return false;
    const double now = engine().time().time;
    for (const Listed& l : remembered_paths_)
        if (l.car.get() == car) return now - l.since >= kPatience && contains(vehiclesQueue, car);
    return false;
}

bool Intersection::gives_way_to_a_long_wait(engine::SceneObject* car) {
    const int mine = PathOf(car);
    for (const auto& c : vehiclesQueue) {
        engine::SceneObject* other = c.get();
        if (other && other != car && waited_long(other) && PathsConflict(PathOf(other), mine)) return true;
    }
    return false;
}

bool Intersection::has_priority(engine::SceneObject* car) {
    // Only where the paths are known can a long wait tell which cars it may go in beside.
    if (!paths_.empty() && waited_long(car)) return true;
    if (driver(car)) return IsPrioritySegment(lane_of(car));
    const int i = path_index(PathOf(car));
    return i >= 0 && priority_path_[static_cast<size_t>(i)] != 0;
}

bool Intersection::exit_clear(engine::SceneObject* car) {
    const int i = path_index(PathOf(car));
    engine::PhysicsWorld* world = engine().physics();
    if (i < 0 || !world || !exits_[static_cast<size_t>(i)].valid) return true;
    const Exit& out = exits_[static_cast<size_t>(i)];
    const engine::Rigidbody* own = car ? car->get_component<engine::Rigidbody>() : nullptr;
    const engine::Rigidbody* there = world->body_in_box(out.centre, glm::vec3(1.2f, 1.0f, kExitLength * 0.5f),
                                                        out.rotation, engine::layers::kDefaultRaycastMask, own);
    // A car driving on out of the way is the queue moving, not standing. A kinematic body (a
    // scripted bus or van) tells nothing of its speed; they pass through on their routes, and
    // one counted as standing held the crossing's cars for every van of a loop.
    return !there || there->is_kinematic() || glm::length(there->velocity()) > 1.5f;
}

bool Intersection::may_enter(engine::SceneObject* car, bool priority) {
    if (!priority && !vehiclesInIntersection.empty()) return false;
    if (!exit_clear(car)) return false;
    const int mine = PathOf(car);
    for (const auto& c : vehiclesInIntersection) {
        engine::SceneObject* inside = c.get();
        if (inside && inside != car && PathsConflict(PathOf(inside), mine)) return false;
    }
    return true;
}

void Intersection::admit(engine::SceneObject* car, Status s) {
    last_change_ = engine().time().time;
    vehiclesInIntersection.emplace_back(car);
    set_status(car, s);
}

void Intersection::release_queue() {
    bool waiting_without_priority = false;
    for (size_t i = 0; i < vehiclesQueue.size();) {
        engine::SceneObject* car = vehiclesQueue[i].get();
        if (!car || status_of(car) != Status::STOP) {
            ++i;
            continue;
        }
        const bool priority = has_priority(car);
        if (!priority && waiting_without_priority) {
            ++i;
            continue;
        }
        if (may_enter(car, priority) && (waited_long(car) || !gives_way_to_a_long_wait(car))) {
            vehiclesQueue.erase(vehiclesQueue.begin() + static_cast<std::ptrdiff_t>(i));
            admit(car, Status::GO);
            continue;
        }
        if (!priority) waiting_without_priority = true;
        ++i;
    }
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
        if (!car || (!driver(car) && !user(car)) || status_of(car) != Status::STOP) continue;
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
    // It is inside now: the cars that would meet it wait for it.
    remove(vehiclesQueue, nearest);
    admit(nearest, Status::GO);
}

void Intersection::forget_destroyed_cars() {
    auto dead = [](const engine::ObjectRef& c) { return c.get() == nullptr; };
    const bool admitted_gone = std::erase_if(vehiclesInIntersection, dead) > 0;
    const bool queued_gone = std::erase_if(vehiclesQueue, dead) > 0;
    std::erase_if(remembered_paths_, [](const Listed& l) { return l.car.get() == nullptr; });
    if ((admitted_gone || queued_gone) && intersectionType == IntersectionType::STOP) release_queue();
}

namespace {
// A scripted bus or van: its own body (not one of its sensors) tagged "Vehicle", with a
// follower that takes its turn at priority crossings.
bool crossing_user(const engine::Collider& c) {
    return !c.is_trigger() && c.object().compare_tag("Vehicle") && c.object().get_component<CrossingUser>();
}
}  // namespace

void Intersection::on_trigger_enter(engine::Collider& other) {
    engine::SceneObject* car = &other.object();
    if (IsAlreadyInIntersection(car) || engine().time().time_since_level_load() < 0.5) return;
    if (intersectionType == IntersectionType::STOP && crossing_user(other)) {
        TriggerStop(car);
        return;
    }
    if (!car->compare_tag("AutonomousVehicle")) return;
    if (intersectionType == IntersectionType::STOP) {
        TriggerStop(car);
    } else {
        TriggerLight(car);
    }
}

void Intersection::on_trigger_exit(engine::Collider& other) {
    engine::SceneObject* car = &other.object();
    // A car hidden by the pause toggle keeps its place and status here; shown again, its
    // second arrival is ignored as it is still listed.
    if (!car->active_in_hierarchy()) return;
    if (intersectionType == IntersectionType::STOP && crossing_user(other)) {
        ++passed_;
        ExitStop(car);
        return;
    }
    if (!car->compare_tag("AutonomousVehicle")) return;
    ++passed_;
    if (intersectionType == IntersectionType::STOP) {
        ExitStop(car);
    } else {
        ExitLight(car);
    }
}

void Intersection::TriggerStop(engine::SceneObject* _vehicle) {
    last_change_ = engine().time().time;
    // The path is taken once, on arrival: inside, the car's targets move on to the lane out.
    const int path = PathOf(_vehicle);
    remembered_paths_.push_back({engine::ObjectRef(_vehicle), path, engine().time().time});
    // A car with priority goes in at once, and one without when the crossing is empty, as
    // long as no car inside is on a path that crosses or merges with its own.
    const bool priority = has_priority(_vehicle);
    if ((priority || vehiclesQueue.empty()) && !gives_way_to_a_long_wait(_vehicle) && may_enter(_vehicle, priority)) {
        admit(_vehicle, Status::SLOW_DOWN);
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
    std::erase_if(remembered_paths_, [_vehicle](const Listed& l) { return l.car.get() == _vehicle; });
    forget_destroyed_cars();
    // Released cars move inside, so the paths they take are held for them.
    release_queue();
}

void Intersection::TriggerLight(engine::SceneObject* _vehicle) {
    // A car whose way out is taken by a standing car waits as at red: inside, it would stand
    // in the way of the crossing traffic when the lights change.
    if (IsRedLightSegment(lane_of(_vehicle)) || !exit_clear(_vehicle)) {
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
    // Any value other than 1 tests group 2. A lane listed in neither group is never red.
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
    last_switch_ = engine().time().time;
    invoke([this] { MoveVehiclesQueue(); }, orangeLightDuration);
}

void Intersection::MoveVehiclesQueue() {
    scratch_.clear();
    for (const auto& c : vehiclesQueue) {
        engine::SceneObject* car = c.get();
        if (!car) continue;
        if (!IsRedLightSegment(lane_of(car)) && exit_clear(car)) {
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
    // A lamp seen head-on, from the street it faces.
    if (engine::MeshRenderer* lamp = pointLight.get(); lamp && safe) marks_.build(engine(), lamp->object(), false);
    update();
}

void RedLightStatus::update() {
    const Intersection* crossing = intersection.get();
    engine::MeshRenderer* lamp = pointLight.get();
    if (!crossing || !lamp) return;
    const bool red = lightGroupId == crossing->currentRedLightsGroup;
    lamp->material().set_color("_EmissionColor", red ? stop_ : go_);
    marks_.show(!red);
}

}  // namespace TrafficSimulation
