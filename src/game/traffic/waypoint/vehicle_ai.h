// The computer driver of a waypoint car: follows the lanes waypoint by waypoint, picks a random
// next lane at each lane end, scans ahead with a fan of rays for other cars and obstacles, and
// obeys the status that crossings give it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class TypeRegistry;
}

namespace TrafficSimulation {

class TrafficSystem;
class WheelDrive;

// The driver's state as crossings set it.
enum class Status : int { GO = 0, STOP = 1, SLOW_DOWN = 2 };

struct Target {
    int segment = 0;   // lane id
    int waypoint = 0;  // index into that lane's waypoints
    bool operator==(const Target&) const = default;
};

class VehicleAI : public engine::Component {
public:
    /// The network the car drives on; without one the car does nothing. [Default: none]
    engine::Handle<TrafficSystem> trafficSystem;
    /// Distance at which the current waypoint counts as reached. [Units: m] [Default: 6]
    float waypointThresh = 6.0f;
    /// Start of every obstacle ray. [Default: none]
    engine::ObjectRef raycastAnchor;
    /// Length of each obstacle ray. [Units: m] [Default: 5]
    float raycastLength = 5.0f;
    /// Angle between neighbouring rays. [Units: deg] [Default: 2]
    int raySpacing = 2;
    /// Sets the half-width of the fan: (raysNumber / 2) · raySpacing. [Default: 6]
    int raysNumber = 6;
    /// Hit distance below which the car brakes or backs away. [Units: m] [Default: 2]
    float emergencyBrakeThresh = 2.0f;
    /// Hit distance below which the car drives at half throttle. [Units: m] [Default: 4]
    float slowDownThresh = 4.0f;
    /// Written by crossings. [Default: GO]
    Status vehicleStatus = Status::GO;
    /// The car's own wheel drive, found at creation.
    engine::Handle<WheelDrive> wheelDrive;
    /// The wheel drive's speed cap at creation, restored every frame.
    float initMaxSpeed = 0.0f;
    /// The lane the car left most recently; -1 until it leaves its first lane.
    int pastTargetSegment = -1;
    Target currentTarget;
    Target futureTarget;

    void start() override;
    void update() override;

    int GetSegmentVehicleIsIn() const;
    void SetWaypointVehicleIsOn();
    void WaypointChecker();
    int GetNextSegmentId();
    // The first obstacle of the fan, left to right, or null; `_hitDist` is -1 without one.
    engine::SceneObject* GetDetectedObstacles(float& _hitDist);
    void CastRay(const glm::vec3& _anchor, float _angle, const glm::vec3& _dir, float _length,
                 engine::SceneObject*& _outObstacle, float& _outHitDistance);
    void MoveVehicle();

    // A car that drives on without getting anywhere (pressed against something its rays do not
    // see: a car it touches, whose body its ray anchor is inside) backs out for this long after
    // this long. [Units: s]
    static constexpr float kStuckAfter = 3.0f;
    static constexpr float kBackOutFor = 1.5f;
    // A car knocked onto its side or roof (leaning more than 60 degrees) that lies there this
    // long is set back on its wheels where it lies, facing the way it was. [Units: s]
    static constexpr float kRightAfter = 2.0f;

private:
    // A player's car ahead of either front corner (nearer than the fan's hit, the caller
    // decides), or null.
    engine::SceneObject* PlayerBesideTheFan(const glm::vec3& from, const glm::vec3& side, const glm::vec3& forward,
                                            float& hitDist);
    float corner_offset() const;  // half the body's width and 0.15 m
    // Position of a target's waypoint; false for a lane or point that does not exist.
    bool target_position(const Target& t, glm::vec3& out) const;
    void set_future_after_current();
    // Commands the forward drive of the driving decision, or backs out when the car has been
    // stuck; any other command resets the watch.
    void drive_on(WheelDrive& drive, float throttle, float steer);
    void not_driving();
    // Counts the time the car lies tipped over and rights it after kRightAfter; true while it
    // is tipped (it does not drive then).
    bool tipped_over();

    glm::vec3 stuck_from_{0.0f};  // where the car stood when the watch last restarted
    float stuck_for_ = 0.0f;
    float backing_left_ = 0.0f;
    float tipped_for_ = 0.0f;
};

void register_vehicle_ai(engine::TypeRegistry& reg);

}  // namespace TrafficSimulation
