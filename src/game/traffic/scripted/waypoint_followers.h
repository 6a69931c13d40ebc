// Scripted traffic: cars and props that loop along fixed routes of point objects. They do no
// path finding and no physics driving; each frame they move a little towards the current point
// and turn towards it. A traffic sensor stops one by disabling its follower.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/traffic/waypoint/intersection.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// The rotation that looks along the last direction a follower turned towards. A follower
// drives straight at its point, so the direction stays the same from frame to frame and the
// rotation is only worked out again when it changes.
struct AimCache {
    glm::vec3 dir{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    const glm::quat& towards(const glm::vec3& unit_dir);
};

// Follows `waypoints` in order and starts again at the first after the last.
class WaypointController : public engine::Component {
public:
    WaypointController() = default;

    /// The route's points, in driving order. [Default: empty]
    std::vector<engine::ObjectRef> waypoints;
    /// The point currently driven to. [State]
    engine::ObjectRef targetWaypoint;
    /// Index of targetWaypoint in waypoints. [Default: 0]
    int targetWaypointIndex = 0;
    /// Distance at which a point counts as reached. [Units: m] [Default: 0.1]
    float minDistance = 0.1f;
    /// waypoints count - 1. [State]
    int lastWaypointIndex = -1;
    /// [Units: m/s] [Default: 0]
    float movementSpeed = 0.0f;
    /// Rate of turning towards the point. [Units: 1/s] [Default: 0]
    float rotationSpeed = 0.0f;

    void start() override;
    void update() override;

    void CheckDistanceToWaypoint(float currentDistance);
    void UpdateTargetWaypoint();

protected:
    WaypointController(float speed, float turn) : movementSpeed(speed), rotationSpeed(turn) {}

private:
    bool warned_ = false;
    AimCache aim_;
    void warn_once(const std::string& what);
};

// The same follower with a speed and a turn rate of its own by default.
class WaypointController1 : public WaypointController {
public:
    WaypointController1() : WaypointController(1.5f, 3.0f) {}
};

// The path object of MoveOnPath: its points, and the turn-signal objects of the route.
class EditorPathScript : public engine::Component {
public:
    engine::ObjectRef SinyalSol;
    engine::ObjectRef SinyalSag;
    /// Colour of the path's editor drawing.
    engine::Color rayColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// The path's points in order.
    std::vector<engine::ObjectRef> path_objs;
    /// Scratch list used while the editor rebuilds path_objs.
    std::vector<engine::ObjectRef> theArray;
};

// Follows the points of an EditorPathScript, counting a point as reached by the distance before
// this frame's move. At a priority crossing of the computer cars it takes its turn like one of
// them: the crossing holds it while a car inside is on a path that meets its own.
class MoveOnPath : public engine::Component, public TrafficSimulation::CrossingUser {
public:
    engine::Handle<EditorPathScript> PathToFollow;
    /// Index of the current point in the path's path_objs. [Default: 0]
    int CurrentWayPointID = 0;
    /// [Units: m/s]
    float speed = 0.0f;
    /// [Units: m] [Default: 1]
    float reachDistance = 1.0f;
    /// [Units: 1/s] [Default: 5]
    float rotationSpeed = 5.0f;
    /// Name of the path (not read).
    std::string pathName;
    /// The position at creation (not read afterwards). [State]
    glm::vec3 last_position{0.0f};
    /// Not used.
    glm::vec3 current_position{0.0f};
    /// While a car stands within this many metres ahead of the front of the object's box
    /// collider, the follower waits instead of driving into it: any body that is not
    /// kinematic (the player, the city's computer cars), or another follower's kinematic body
    /// heading the same way. 0 turns the look-out off. [Units: m] [Limit: >= 0] [Default: 0]
    float keepGap = 0.0f;

    void start() override;
    void update() override;

    // Whether something keepGap asks to wait for stands ahead.
    bool WaitsForTheCarAhead();

    int way_ahead(glm::vec3* points, int max) const override;
    void hold_at_crossing(bool held) override { held_ = held; }
    bool held_at_crossing() const override { return held_; }

private:
    bool warned_ = false;
    bool held_ = false;  // by a crossing
    AimCache aim_;
};

// Moves the object's rigid body along `target`, standing one frame on each point; it does
// not turn.
class pathtakip : public engine::Component {
public:
    std::vector<engine::ObjectRef> target;
    /// [Units: m/s]
    float speed = 0.0f;
    /// Index of the current point. [Default: 0]
    int current = 0;

    void update() override;

private:
    bool warned_ = false;
};

// Editor drawing of a closed route through the objects below it; no behaviour in the game.
class Path1 : public engine::Component {
public:
    engine::Color lineColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<engine::ObjectRef> nodes;
};

void register_waypoint_followers(engine::TypeRegistry& reg);

}  // namespace game
