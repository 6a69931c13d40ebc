/*
 * Drives a computer car along its lanes: each frame it checks that the car is upright, moves the
 * waypoint target on when the point is reached, then turns the target, the crossing status and a
 * scan of rays into a command for the car's WheelDrive. currentTarget is the point steered at and
 * futureTarget the one after it, chosen in advance so that a corner can be slowed for. Speed is
 * limited by lowering the drive's maxSpeed for the frame. A watch on the car's position runs
 * beside this and makes a car that gets nowhere back out; every braking or evading branch restarts
 * it.
 */
#include "game/traffic/waypoint/vehicle_ai.h"

#include <algorithm>
#include <cfloat>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/wheel_drive.h"

namespace TrafficSimulation {

namespace {
// Whether the object is the player's car or a part of it.
bool of_player(const engine::SceneObject* o) {
    // A ray can hit a collider on a child object, so the tag is looked for up through the parents;
    // null gives false.
    for (; o; o = o->parent())
        if (o->compare_tag("Player")) return true;
    return false;
}
// `dir` turned by `degrees` about the vertical axis; positive angles turn to the right (+x of
// a car facing +z).
glm::vec3 turned(const glm::vec3& dir, float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * dir;
}
}  // namespace

// The speed cap has to be read here, before MoveVehicle first lowers it, since initMaxSpeed is
// what each later frame starts from.
void VehicleAI::start() {
    wheelDrive = engine::Handle<WheelDrive>(object().get_component<WheelDrive>());
    if (!trafficSystem.get()) return;
    if (const WheelDrive* drive = wheelDrive.get()) initMaxSpeed = drive->maxSpeed;
    SetWaypointVehicleIsOn();
}

void VehicleAI::update() {
    if (!trafficSystem.get()) return;
    // While the car lies tipped its targets stay as they are, so it goes on to the same waypoint
    // once righted.
    if (tipped_over()) return;
    WaypointChecker();
    MoveVehicle();
}

bool VehicleAI::tipped_over() {
    engine::Transform& t = transform();
    const glm::vec3 up = t.rotation() * glm::vec3(0, 1, 0);
    // up.y is the cosine of the lean: 45 degrees gives 0.71 and passes, 70 degrees gives 0.34 and
    // counts as tipped. Coming upright clears the timer, so separate short tips do not add up.
    if (up.y >= 0.5f) {
        tipped_for_ = 0.0f;
        return false;
    }
    if ((tipped_for_ += engine().time().delta_time) < kRightAfter) {
        if (WheelDrive* drive = wheelDrive.get()) drive->Move(0, 0, 1);
        return true;
    }
    tipped_for_ = 0.0f;
    // Upright, turned about the vertical only, a little above where it lay so the wheels
    // settle onto the road; the nose keeps its heading (the roof's when it points straight up).
    glm::vec3 heading = t.forward();
    heading.y = 0.0f;
    if (glm::length(heading) < 0.1f) heading = glm::vec3(up.x, 0.0f, up.z);
    // Keeps normalize from dividing by zero, which would put NaN into the rotation.
    if (glm::length(heading) < 1e-3f) heading = glm::vec3(0, 0, 1);
    heading = glm::normalize(heading);
    const glm::quat upright = engine::look_rotation(heading);
    const glm::vec3 at = t.position() + glm::vec3(0.0f, 0.5f, 0.0f);
    // The tumble's speed must not carry over into the new pose, or the car could roll again at
    // once.
    if (engine::Rigidbody* body = object().get_component<engine::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
    t.set_position(at);
    t.set_rotation(upright);
    // Has to follow set_position, because the stuck watch restarts from the position read here.
    not_driving();
    return true;
}

bool VehicleAI::target_position(const Target& t, glm::vec3& out) const {
    const TrafficSystem* ts = trafficSystem.get();
    const Segment* lane = ts ? ts->segment(t.segment) : nullptr;
    return lane && lane->waypoint_position(t.waypoint, out);
}

// Looks one point ahead: on a lane of 4 points, waypoint 2 is followed by 3, and waypoint 3 by
// point 0 of a next lane. That lane is drawn at random on each call, so this runs only when the
// current target changes; called every frame, it would keep changing the car's mind.
void VehicleAI::set_future_after_current() {
    futureTarget = {currentTarget.segment, currentTarget.waypoint + 1};
    const Segment* lane = trafficSystem.get() ? trafficSystem.get()->segment(currentTarget.segment) : nullptr;
    if (!lane || futureTarget.waypoint >= lane->waypoint_count()) futureTarget = {GetNextSegmentId(), 0};
}

// The first lane in the list that contains the car wins, and on it the nearest point ahead. With
// no such lane, or no point ahead, the matching part of currentTarget keeps its earlier value. The
// caller must have checked that trafficSystem is set.
void VehicleAI::SetWaypointVehicleIsOn() {
    TrafficSystem* ts = trafficSystem.get();
    const glm::vec3 here = transform().position();
    for (const auto& handle : ts->segments) {
        const Segment* lane = handle.get();
        if (!lane || !lane->IsOnSegment(here)) continue;
        currentTarget.segment = lane->id;
        float best = FLT_MAX;
        glm::vec3 p;
        for (int i = 0; i < lane->waypoint_count(); ++i) {
            if (!lane->waypoint_position(i, p)) continue;
            // A point beside or behind the car is passed over even when it is nearest, as it would
            // turn the car back.
            if (transform().inverse_transform_point(p).z <= 0.0f) continue;
            const float d = glm::distance(here, p);
            if (d < best) {
                best = d;
                currentTarget.waypoint = i;
            }
        }
        break;
    }
    set_future_after_current();
}

void VehicleAI::WaypointChecker() {
    glm::vec3 p;
    if (!target_position(currentTarget, p)) {
        // A lane that lost its points (or a bad id): carry on with the chosen next lane.
        currentTarget = {futureTarget.segment, 0};
        set_future_after_current();
        return;
    }
    // Height is levelled out so that a waypoint placed above or below the car's origin can still
    // come within waypointThresh.
    p.y = transform().position().y;
    if (glm::length(transform().inverse_transform_point(p)) >= waypointThresh) return;
    ++currentTarget.waypoint;
    const Segment* lane = trafficSystem.get()->segment(currentTarget.segment);
    // On a lane of 3 points, reaching waypoint 2 makes the index 3, so the car goes to point 0 of
    // the lane already held in futureTarget. Drawing a new lane here instead could contradict the
    // corner the car has slowed for.
    if (!lane || currentTarget.waypoint >= lane->waypoint_count()) {
        pastTargetSegment = currentTarget.segment;
        currentTarget = {futureTarget.segment, 0};
    }
    set_future_after_current();
}

// Falls back to lane 0 when the current lane is gone, has no next lanes, or the drawn handle is
// dead.
int VehicleAI::GetNextSegmentId() {
    const TrafficSystem* ts = trafficSystem.get();
    const Segment* lane = ts ? ts->segment(currentTarget.segment) : nullptr;
    if (!lane || lane->nextSegments.empty()) return 0;
    const int n = static_cast<int>(lane->nextSegments.size());
    const Segment* next = lane->nextSegments[static_cast<size_t>(engine().random().range(0, n))].get();
    return next ? next->id : 0;
}

// WaypointChecker switches to the next lane while the car is still up to waypointThresh away from
// the old lane's end, so the lane just left is tested as well. A car on neither is reported on its
// target lane.
int VehicleAI::GetSegmentVehicleIsIn() const {
    const TrafficSystem* ts = trafficSystem.get();
    if (!ts) return currentTarget.segment;
    const glm::vec3 here = transform().position();
    if (const Segment* lane = ts->segment(currentTarget.segment); lane && lane->IsOnSegment(here)) {
        return currentTarget.segment;
    }
    if (pastTargetSegment != -1) {
        if (const Segment* lane = ts->segment(pastTargetSegment); lane && lane->IsOnSegment(here)) {
            return pastTargetSegment;
        }
    }
    return currentTarget.segment;
}

engine::SceneObject* VehicleAI::GetDetectedObstacles(float& _hitDist) {
    _hitDist = -1.0f;
    // With the defaults, 6 / 2 * 2 gives 6 degrees to each side: seven rays at -6, -4, -2, 0, 2, 4
    // and 6.
    const float h = static_cast<float>(raysNumber) / 2.0f * static_cast<float>(raySpacing);
    if (h < 0.0f) return nullptr;
    const engine::SceneObject* anchor = raycastAnchor.get();
    const glm::vec3 from = anchor ? anchor->transform().position() : transform().position();
    const glm::vec3 forward = transform().forward();
    const glm::vec3 here = transform().position();
    engine::SceneObject* obstacle = nullptr;
    // A spacing of 0 would cast the same ray for ever: one ray then.
    const float step = raySpacing > 0 ? static_cast<float>(raySpacing) : 2.0f * h + 1.0f;
    // The whole fan is looked up in the broad phase once; each ray then tests only what lies
    // in the fan's box.
    engine::PhysicsWorld* world = engine().physics();
    TrafficSystem* ts = trafficSystem.get();
    const glm::vec3 side = transform().right() * corner_offset();
    if (world && ts && raycastLength > 0.0f) {
        glm::vec3 lo = from, hi = from;
        for (float a = -h; a <= h; a += step) {
            const glm::vec3 end = from + turned(forward, a) * raycastLength;
            lo = glm::min(lo, end);
            hi = glm::max(hi, end);
        }
        // The two corner rays of PlayerBesideTheFan run in the same batch, so the box must enclose
        // them too.
        for (const glm::vec3& corner : {from - side, from + side}) {
            lo = glm::min(lo, glm::min(corner, corner + forward * raycastLength));
            hi = glm::max(hi, glm::max(corner, corner + forward * raycastLength));
        }
        // A level fan gives a box without height; the margin gives it some thickness.
        const glm::vec3 pad(0.01f);
        world->begin_ray_batch(lo - pad, hi + pad, ts->ray_mask(), object().get_component<engine::Rigidbody>());
    }
    for (float a = -h; a <= h; a += step) {
        // CastRay clears both results on each call, so the loop must stop at the hit it wants to
        // keep. The leftmost hit is therefore reported, even if a ray further right would hit
        // something nearer.
        CastRay(from, a, forward, raycastLength, obstacle, _hitDist);
        if (obstacle && glm::distance(obstacle->transform().position(), here) < 1000.0f) break;
    }
    if (world) {
        float beside = -1.0f;
        // Must come before end_ray_batch. The player replaces the fan's obstacle only when nearer:
        // a fan hit at 3.5 m gives way to a player at 2.8 m.
        if (engine::SceneObject* player = PlayerBesideTheFan(from, side, forward, beside);
            player && (!obstacle || beside < _hitDist)) {
            obstacle = player;
            _hitDist = beside;
        }
    }
    if (world) world->end_ray_batch();
    return obstacle;
}

float VehicleAI::corner_offset() const {
    const engine::BoxCollider* box = object().get_component<engine::BoxCollider>();
    // A box 2 m wide at scale 1 gives 1.15 m. Without a box the car is taken to be 1.8 m wide,
    // which gives 1.05 m.
    return box ? box->size.x * 0.5f * std::abs(transform().lossy_scale().x) + 0.15f : 1.05f;
}

engine::SceneObject* VehicleAI::PlayerBesideTheFan(const glm::vec3& from, const glm::vec3& side,
                                                   const glm::vec3& forward, float& hitDist) {
    // Two rays straight ahead from just outside the front corners: the fan, narrow near the
    // bumper, misses a player's car standing half in the lane until it touches. Only the
    // player's car counts (a wider look locks onto cars parked at the kerb).
    engine::PhysicsWorld* world = engine().physics();
    TrafficSystem* ts = trafficSystem.get();
    if (!world || !ts || raycastLength <= 0.0f) return nullptr;
    const engine::Rigidbody* own = object().get_component<engine::Rigidbody>();
    engine::SceneObject* found = nullptr;
    for (const glm::vec3& start : {from - side, from + side}) {
        engine::RaycastHit hit;
        if (!world->raycast_ignoring(start, forward, raycastLength, ts->ray_mask(), own, hit) || !hit.object) continue;
        if (!of_player(hit.object)) continue;
        const float d = glm::distance(start, hit.point);
        // hitDist is written only for a player's car, so the caller may read it only when the
        // result is not null.
        if (!found || d < hitDist) {
            found = hit.object;
            hitDist = d;
        }
    }
    return found;
}

void VehicleAI::CastRay(const glm::vec3& _anchor, float _angle, const glm::vec3& _dir, float _length,
                        engine::SceneObject*& _outObstacle, float& _outHitDistance) {
    // Cleared before the early return, so a miss and a missing world or network look the same to
    // the caller: null and -1.
    _outObstacle = nullptr;
    _outHitDistance = -1.0f;
    engine::PhysicsWorld* world = engine().physics();
    TrafficSystem* ts = trafficSystem.get();
    if (!world || !ts) return;
    engine::RaycastHit hit;
    // The car never sees itself.
    const engine::Rigidbody* own = object().get_component<engine::Rigidbody>();
    if (world->raycast_ignoring(_anchor, turned(_dir, _angle), _length, ts->ray_mask(), own, hit)) {
        _outObstacle = hit.object;
        _outHitDistance = glm::distance(_anchor, hit.point);
    }
}

void VehicleAI::MoveVehicle() {
    WheelDrive* drive = wheelDrive.get();
    if (!drive) return;
    // Without this the reductions below would build up from frame to frame: 50, 25, 12.5 and so
    // on.
    drive->maxSpeed = initMaxSpeed;

    glm::vec3 cur, fut;
    const bool has_cur = target_position(currentTarget, cur);
    float c = 0.0f;
    if (has_cur && target_position(futureTarget, fut) && fut != cur) {
        // c is the sideways part of the next leg's direction as seen from the car; 0.3 is about 17
        // degrees off the nose. Equal points are skipped because their difference cannot be
        // normalised.
        c = std::clamp(transform().inverse_transform_direction(glm::normalize(fut - cur)).x, -1.0f, 1.0f);
    }
    if (vehicleStatus == Status::STOP) {
        not_driving();
        // A cap of 50 becomes 5, and one of 8 becomes 4. Waiting at a crossing also restarts the
        // stuck watch, or the car would back out of the queue.
        drive->maxSpeed = std::min(drive->maxSpeed / 2.0f, 5.0f);
        drive->Move(0, 0, 1);
        return;
    }
    float a = vehicleStatus == Status::SLOW_DOWN ? 0.3f : 1.0f;
    if (c > 0.3f || c < -0.3f) drive->maxSpeed = std::min(drive->maxSpeed, drive->steeringSpeedMax);

    float d = -1.0f;
    if (engine::SceneObject* obstacle = GetDetectedObstacles(d)) {
        if (const WheelDrive* other = obstacle->get_component_in_parent<WheelDrive>()) {
            // k is the cosine between the two headings, so above 0.8 they differ by less than
            // about 37 degrees and the car ahead is followed. Its cap less 0.5 m/s becomes ours:
            // 36 km/h is 10 m/s, which gives 9.5 m/s or 34.2 km/h. Both cars must use the same
            // speed unit.
            const float k = glm::dot(transform().forward(), other->transform().forward());
            if (k > 0.8f && other->maxSpeed < drive->maxSpeed) {
                drive->maxSpeed = drive->GetSpeedUnit(std::max(drive->GetSpeedMS(other->maxSpeed) - 0.5f, 0.1f));
            }
            if (d < emergencyBrakeThresh) {
                not_driving();
                drive->maxSpeed = std::max(drive->maxSpeed / 2.0f, drive->minSpeed);
                if (k > 0.8f) {
                    drive->Move(0, 0, 1);
                } else {
                    // s tells which way the other car crosses: above 0.1 it heads to our left.
                    // Reversing with the wheels to the left then swings the nose right, behind it;
                    // below -0.1 is the mirror case. In between the cars are nearly nose to nose,
                    // and a sharper turn gets them past each other.
                    const float s = glm::dot(transform().forward(), other->transform().right());
                    drive->Move(-0.3f, s > 0.1f ? -0.3f : (s < -0.1f ? 0.3f : -0.7f), 0);
                }
                return;
            }
        } else if (d < emergencyBrakeThresh || (d < slowDownThresh && of_player(obstacle))) {
            // A player's car ahead is braked for from the slow-down distance: from the
            // emergency distance alone the car slid into it.
            not_driving();
            drive->maxSpeed = std::max(drive->maxSpeed / 2.0f, drive->minSpeed);
            // A scripted car across our nose stops for us as we stop for it: we back away from
            // it as from a crossing computer car, so its sensor lets it go on.
            const engine::Transform& across = obstacle->transform();
            if (obstacle->compare_tag("Vehicle") && glm::dot(transform().forward(), across.forward()) <= 0.8f) {
                const float s = glm::dot(transform().forward(), across.right());
                drive->Move(-0.3f, s > 0.1f ? -0.3f : (s < -0.1f ? 0.3f : -0.7f), 0);
            } else {
                drive->Move(0, 0, 1);
            }
            return;
        }
        // Reached by obstacles that did not brake the car above: a wall or a computer car 3 m
        // ahead halves the throttle by default, while a player's car there has already been braked
        // for.
        if (d < slowDownThresh) a = 0.5f;
    }
    float steer = 0.0f;
    if (has_cur && cur != transform().position()) {
        // The sideways part of the direction to the waypoint serves as the steering: a point 30
        // degrees to the right gives 0.5.
        steer = std::clamp(transform().inverse_transform_direction(glm::normalize(cur - transform().position())).x,
                           -1.0f, 1.0f);
    }
    drive_on(*drive, a, steer);
}

// Also cancels a backing-out in progress, so a car that had to brake gets the full kStuckAfter
// again before it is judged stuck.
void VehicleAI::not_driving() {
    stuck_from_ = transform().position();
    stuck_for_ = 0.0f;
    backing_left_ = 0.0f;
}

void VehicleAI::drive_on(WheelDrive& drive, float throttle, float steer) {
    const float dt = engine().time().delta_time;
    if (backing_left_ > 0.0f) {
        // Backing out with the wheels turned the other way points the nose at the waypoint.
        backing_left_ -= dt;
        // Restarts the watch where the backing ended, so the next attempt forward is measured from
        // there.
        if (backing_left_ <= 0.0f) not_driving();
        drive.Move(-0.5f, -steer, 0);
        return;
    }
    const glm::vec3 here = transform().position();
    // The straight distance from the last mark counts, not the path driven, so rocking within half
    // a metre still counts as stuck.
    if (glm::distance(here, stuck_from_) > 0.5f) {
        stuck_from_ = here;
        stuck_for_ = 0.0f;
    } else if ((stuck_for_ += dt) >= kStuckAfter) {
        stuck_for_ = 0.0f;
        // Takes effect from the next frame; this one still drives forward.
        backing_left_ = kBackOutFor;
    }
    drive.Move(throttle, steer, 0);
}

}  // namespace TrafficSimulation
