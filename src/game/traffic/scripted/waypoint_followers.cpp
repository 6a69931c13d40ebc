/*
 * Moves cars and props round loops of point objects, one step per frame. A follower's update finds
 * the live point at its current index, steps towards it by speed times frame time with
 * move_towards, and advances the index, wrapping at the end, once the point counts as reached. The
 * car followers also ease their heading with turn_towards, which keeps its last goal rotation in
 * the follower's AimCache. MoveOnPath may stand still before any of this movement, held by a
 * crossing or waiting for a car ahead. Destroyed points are skipped.
 */
#include "game/traffic/scripted/waypoint_followers.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace game {
namespace {

glm::vec3 move_towards(const glm::vec3& from, const glm::vec3& to, float max_step) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // Landing exactly on the target when it is within one step prevents overshoot and swinging
    // back and forth. With 10 m to go and a step of 0.5 m the result lies a twentieth of the way
    // along. The zero-length test also guards the division below if max_step is negative.
    if (len <= max_step || len == 0.0f) return to;
    return from + d / len * max_step;
}

// Turns `t` a fraction of the way towards looking along `dir` (a zero direction keeps it).
void turn_towards(engine::Transform& t, const glm::vec3& dir, float factor, AimCache& aim) {
    const float len2 = glm::dot(dir, dir);
    if (len2 < 1e-12f || factor <= 0.0f) return;
    const glm::quat& goal = aim.towards(dir / std::sqrt(len2));
    const glm::quat now = t.rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. Returning
    // here also spares the transform a write on straight stretches.
    if (std::abs(glm::dot(now, goal)) > 1.0f - 1e-7f) return;  // already facing it
    // The callers pass rotation speed times frame time: 5 per second at 0.02 s gives 0.1, a tenth
    // of the angle still left, so the turn slows as it nears the goal. The cap at 1 stops a long
    // frame from turning past it.
    t.set_rotation(glm::slerp(now, goal, std::min(factor, 1.0f)));
}

}  // namespace

// The direction has to be of unit length, because the dot product is read as a cosine. The cached
// direction starts at zero, which gives 0 and makes the first call compute a rotation. The
// returned reference points into the cache, so a later call can change what it refers to.
const glm::quat& AimCache::towards(const glm::vec3& unit_dir) {
    // Within about 0.005 degrees of the cached direction the cached rotation stands.
    if (glm::dot(unit_dir, dir) < 1.0f - 4e-9f) {
        dir = unit_dir;
        rotation = engine::look_rotation(unit_dir);
    }
    return rotation;
}

// One flag covers every warning of this controller: after the first problem, later ones of another
// kind stay silent too.
void WaypointController::warn_once(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    engine::log::warning("WaypointController on '" + object().name() + "': " + what);
}

void WaypointController::start() {
    // Four points give 3 and an empty route gives -1. update does not refresh this value, so
    // points appended later are not driven to until it is raised.
    lastWaypointIndex = static_cast<int>(waypoints.size()) - 1;
    if (waypoints.empty()) {
        targetWaypoint.reset();
        warn_once("the route has no waypoints; it stands still");
        return;
    }
    if (targetWaypointIndex < 0 || targetWaypointIndex > lastWaypointIndex) {
        warn_once("targetWaypointIndex " + std::to_string(targetWaypointIndex) + " is outside the route of " +
                  std::to_string(waypoints.size()) + " points; starting at point 0");
        targetWaypointIndex = 0;
    }
    if (waypoints.size() == 1) warn_once("the route has a single point; the car stops on it");
    targetWaypoint = waypoints[static_cast<std::size_t>(targetWaypointIndex)];
}

void WaypointController::UpdateTargetWaypoint() {
    // The index is tested against the stored last index and the list's present size, so a list
    // that shrank while driving cannot be read out of range. With 4 points, advancing from 3 gives
    // 4, which wraps to 0.
    if (targetWaypointIndex > lastWaypointIndex || targetWaypointIndex < 0 ||
        static_cast<std::size_t>(targetWaypointIndex) >= waypoints.size())
        targetWaypointIndex = 0;
    targetWaypoint = waypoints.empty() ? engine::ObjectRef() : waypoints[static_cast<std::size_t>(targetWaypointIndex)];
}

void WaypointController::CheckDistanceToWaypoint(float currentDistance) {
    if (currentDistance > minDistance) return;
    ++targetWaypointIndex;
    UpdateTargetWaypoint();
}

void WaypointController::update() {
    if (waypoints.empty()) return;
    // A point destroyed while the car drives is skipped; a route with no point left stands.
    engine::SceneObject* goal = targetWaypoint.get();
    // The try count ends the search after one round of the route, so a route whose points are all
    // destroyed cannot loop forever.
    for (std::size_t tries = 0; !goal && tries < waypoints.size(); ++tries) {
        warn_once("waypoint " + std::to_string(targetWaypointIndex) + " is gone; skipping it");
        ++targetWaypointIndex;
        UpdateTargetWaypoint();
        goal = targetWaypoint.get();
    }
    if (!goal) return;
    const float dt = engine().time().delta_time;
    engine::Transform& t = transform();
    const glm::vec3 here = t.position();
    const glm::vec3 aim = goal->transform().position();
    turn_towards(t, aim - here, rotationSpeed * dt, aim_);
    // The distance is taken before the move. If the point counts as reached, this frame's step
    // already goes towards the next one, while the turn above still used the old one. On a
    // single-point route the index wraps to itself, so the car settles on the point.
    const int before = targetWaypointIndex;
    CheckDistanceToWaypoint(glm::distance(here, aim));
    glm::vec3 next = aim;
    if (targetWaypointIndex != before)
        if (engine::SceneObject* o = targetWaypoint.get()) next = o->transform().position();
    t.set_position(move_towards(here, next, movementSpeed * dt));
}

void MoveOnPath::start() {
    last_position = transform().position();
}

void MoveOnPath::update() {
    EditorPathScript* path = PathToFollow.get();
    const std::size_t count = path ? path->path_objs.size() : 0;
    if (count == 0) {
        if (!warned_) {
            warned_ = true;
            engine::log::warning(
                "MoveOnPath on '" + object().name() +
                (path ? "': its path has no points; it stands still" : "': it has no path to follow; it stands still"));
        }
        return;
    }
    // The index is repaired and destroyed points are skipped before the hold and gap checks, so
    // this goes on even while the car is held.
    if (CurrentWayPointID < 0 || static_cast<std::size_t>(CurrentWayPointID) >= count) CurrentWayPointID = 0;
    engine::SceneObject* point = path->path_objs[static_cast<std::size_t>(CurrentWayPointID)].get();
    if (!point) {
        if (!warned_) {
            warned_ = true;
            engine::log::warning("MoveOnPath on '" + object().name() + "': path point " +
                                 std::to_string(CurrentWayPointID) + " is gone; skipping it");
        }
        // One destroyed point is passed per frame, without movement. With 4 points, index 2
        // becomes 3 and index 3 becomes 0.
        CurrentWayPointID = static_cast<std::size_t>(CurrentWayPointID) + 1 < count ? CurrentWayPointID + 1 : 0;
        return;
    }
    if (held_) return;
    // A keepGap of 0 skips the ray casts altogether.
    if (keepGap > 0.0f && WaitsForTheCarAhead()) return;
    const float dt = engine().time().delta_time;
    engine::Transform& t = transform();
    const glm::vec3 goal = point->transform().position();
    const float d = glm::distance(goal, t.position());
    const glm::vec3 moved = move_towards(t.position(), goal, speed * dt);
    t.set_position(moved);
    turn_towards(t, goal - moved, rotationSpeed * dt, aim_);
    // The increment runs only when the distance before the move was within reachDistance. With 1 m
    // and a step of 0.2 m, a car 1.1 m away moves to 0.9 m and keeps its point; the next frame
    // sees 0.9 m, moves once more towards it and then advances.
    if (d <= reachDistance && static_cast<std::size_t>(++CurrentWayPointID) >= count) CurrentWayPointID = 0;
}

int MoveOnPath::way_ahead(glm::vec3* points, int max) const {
    // The caller's array needs room for max points. The first is the car's own position, then come
    // the live route points from the current one on, each slot of the path at most once; the
    // result is the number written. With 4 points, index 2 and max 4 it holds the car and points
    // 2, 3 and 0.
    if (max <= 0) return 0;
    points[0] = transform().position();
    const EditorPathScript* path = PathToFollow.get();
    const int count = path ? static_cast<int>(path->path_objs.size()) : 0;
    int n = 1;
    for (int i = 0; i < count && n < max; ++i) {
        const int at = (std::max(CurrentWayPointID, 0) + i) % count;
        if (const engine::SceneObject* o = path->path_objs[static_cast<std::size_t>(at)].get())
            points[n++] = o->transform().position();
    }
    return n;
}

bool MoveOnPath::WaitsForTheCarAhead() {
    engine::PhysicsWorld* world = engine().physics();
    if (!world) return false;
    const engine::Transform& t = transform();
    // Three rays along the heading, from the middle and near both sides of the body, half a
    // metre above its bottom (below a car's roof), reaching keepGap past its front face.
    glm::vec3 centre(0.0f), half(0.5f);
    if (const engine::BoxCollider* box = object().get_component<engine::BoxCollider>()) {
        centre = box->center;
        half = box->size * 0.5f;
    }
    // A box centred at 0.75 and 1.5 m high gets its rays at 0.5 m. For a box under 1 m high the
    // minimum keeps them at the centre, as half a metre above the bottom would lie in its upper
    // half or over its top.
    centre.y = std::min(centre.y, centre.y - half.y + 0.5f);
    const engine::Rigidbody* own = object().get_component<engine::Rigidbody>();
    // Along the way to the point it drives at: turning a corner, the body's heading lags the
    // route and points at the next lane's cars, which then waited for it as it waited for them.
    glm::vec3 forward = t.forward();
    if (const EditorPathScript* path = PathToFollow.get(); path && !path->path_objs.empty()) {
        // This method is public and can run before update has repaired the index, so the index is
        // brought into range here as well.
        const std::size_t at = static_cast<std::size_t>(std::max(CurrentWayPointID, 0)) % path->path_objs.size();
        if (const engine::SceneObject* goal = path->path_objs[at].get()) {
            glm::vec3 to = goal->transform().position() - t.position();
            to.y = 0.0f;
            // Within half a metre of the point the direction could swing sharply with small moves,
            // so the body's own heading is used instead.
            if (glm::length(to) > 0.5f) forward = glm::normalize(to);
        }
    }
    // The rays start at the box's centre, not its front, so half the length is added: a 4 m box
    // with a keepGap of 3 casts 5 m.
    const float reach = half.z + keepGap;
    // A box 1.8 m wide casts at 0.7 m to either side. At 0.4 m or narrower, all three rays start
    // from the middle.
    const float side = std::max(half.x - 0.2f, 0.0f);
    engine::RaycastHit hit;
    for (const float x : {0.0f, -side, side}) {
        const glm::vec3 from = t.transform_point({centre.x + x, centre.y, centre.z});
        if (!world->raycast_ignoring(from, forward, reach, engine::layers::kDefaultRaycastMask, own, hit)) continue;
        const engine::Rigidbody* body = hit.rigidbody;
        if (!body) continue;  // walls and kerbs are the route's business
        if (!body->is_kinematic()) return true;
        // Another follower: queue behind one going our way; one crossing or facing us is left
        // to the sensors, whose timed release ends a stand-off.
        if (glm::dot(body->object().transform().forward(), forward) > 0.7f) return true;
    }
    return false;
}

void pathtakip::update() {
    if (target.empty()) {
        if (!warned_) {
            warned_ = true;
            engine::log::warning("pathtakip on '" + object().name() + "': it has no points; it stands still");
        }
        return;
    }
    const std::size_t count = target.size();
    if (current < 0 || static_cast<std::size_t>(current) >= count) current = 0;
    engine::SceneObject* point = target[static_cast<std::size_t>(current)].get();
    const glm::vec3 here = transform().position();
    // A destroyed point counts as reached, so the prop heads for the next one.
    const bool reached = !point || glm::distance(here, point->transform().position()) < 1e-5f;
    if (!point && !warned_) {
        warned_ = true;
        engine::log::warning("pathtakip on '" + object().name() + "': point " + std::to_string(current) +
                             " is gone; skipping it");
    }
    if (reached) {
        // Only the index changes in this frame, which is the one-frame stand on the point. With 3
        // points, index 2 becomes 0.
        current = static_cast<int>((static_cast<std::size_t>(current) + 1) % count);
        return;
    }
    const glm::vec3 next = move_towards(here, point->transform().position(), speed * engine().time().delta_time);
    // An object with a rigid body is moved through that body; the transform is written directly
    // only when there is none.
    if (engine::Rigidbody* body = object().get_component<engine::Rigidbody>()) {
        body->move_position(next);
    } else {
        transform().set_position(next);
    }
}

void register_waypoint_followers(engine::TypeRegistry& reg) {
    // The null pointer passed as tag only carries the component type and is never dereferenced.
    // Both controllers register through this one list, so a field added here reaches both.
    auto waypoint_fields = [](auto& b, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        b.field("waypoints", &T::waypoints)
            .field("targetWaypoint", &T::targetWaypoint)
            .state()
            .field("targetWaypointIndex", &T::targetWaypointIndex)
            .field("minDistance", &T::minDistance)
            .at_least(0)
            .unit("m")
            .field("lastWaypointIndex", &T::lastWaypointIndex)
            .state()
            .field("movementSpeed", &T::movementSpeed)
            .at_least(0)
            .unit("m/s")
            .field("rotationSpeed", &T::rotationSpeed)
            .at_least(0)
            .op("CheckDistanceToWaypoint", &T::CheckDistanceToWaypoint)
            .op("UpdateTargetWaypoint", &T::UpdateTargetWaypoint);
    };
    auto wc = reg.add<WaypointController>("WaypointController");
    waypoint_fields(wc, static_cast<WaypointController*>(nullptr));
    auto wc1 = reg.add<WaypointController1>("WaypointController1");
    waypoint_fields(wc1, static_cast<WaypointController1*>(nullptr));

    reg.add<EditorPathScript>("EditorPathScript")
        .field("SinyalSol", &EditorPathScript::SinyalSol)
        .field("SinyalSag", &EditorPathScript::SinyalSag)
        .field("rayColor", &EditorPathScript::rayColor)
        .field("path_objs", &EditorPathScript::path_objs)
        .field("theArray", &EditorPathScript::theArray);

    // The lower bound of 0 on speed has a reason: a negative step would make move_towards drive
    // the car away from its point. The same holds for the other followers.
    reg.add<MoveOnPath>("MoveOnPath")
        .field("PathToFollow", &MoveOnPath::PathToFollow)
        .field("CurrentWayPointID", &MoveOnPath::CurrentWayPointID)
        .field("speed", &MoveOnPath::speed)
        .at_least(0)
        .unit("m/s")
        .field("reachDistance", &MoveOnPath::reachDistance)
        .at_least(0)
        .unit("m")
        .field("rotationSpeed", &MoveOnPath::rotationSpeed)
        .at_least(0)
        .field("pathName", &MoveOnPath::pathName)
        .field("last_position", &MoveOnPath::last_position)
        .state()
        .field("current_position", &MoveOnPath::current_position)
        .field("keepGap", &MoveOnPath::keepGap)
        .at_least(0)
        .unit("m");

    reg.add<pathtakip>("pathtakip")
        .field("target", &pathtakip::target)
        .field("speed", &pathtakip::speed)
        .at_least(0)
        .unit("m/s")
        .field("current", &pathtakip::current);

    reg.add<Path1>("Path1").field("lineColor", &Path1::lineColor).field("nodes", &Path1::nodes);
}

}  // namespace game
