// The waypoint traffic network: the scene's TrafficSystem, its one-way lanes (Segment) and the
// points of each lane (Waypoint), and the Space-key pause toggle of every computer car.
//
// The network is authored in the scene as TrafficSystem > Segment > Waypoint objects and is
// only read while the scene runs. Types of this subsystem live in namespace TrafficSimulation
// and are registered as "TrafficSimulation.<Name>": the road-network traffic has a
// TrafficSystem of its own, and the test driver VehicleController shares its name with the
// driving kit's.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class TypeRegistry;
}

namespace TrafficSimulation {

class Segment;
class Waypoint;
class Intersection;

// How the editor spreads direction arrows along lanes (authoring display only).
enum class ArrowDraw : int { FixedCount = 0, ByLength = 1, Off = 2 };

class TrafficSystem : public engine::Component {
public:
    /// Authoring display: hide the network's drawing. [Default: false]
    bool hideGuizmos = false;
    /// Tolerance of the on-segment test. [Units: m] [Limit: >= 0] [Default: 0.1]
    float segDetectThresh = 0.1f;
    /// Authoring display: how arrows are spread along lanes. [Default: ByLength]
    ArrowDraw arrowDrawType = ArrowDraw::ByLength;
    /// Authoring display: arrows per lane piece when spread by count. [Default: 1]
    int arrowCount = 1;
    /// Authoring display: arrow spacing when spread by length. [Units: m] [Default: 5]
    float arrowDistance = 5.0f;
    /// Authoring display: arrow size on lanes. [Default: 1]
    float arrowSizeWaypoint = 1.0f;
    /// Authoring display: arrow size inside intersections. [Default: 0.5]
    float arrowSizeIntersection = 0.5f;
    /// Authoring display: drawn waypoint size. [Units: m] [Default: 0.5]
    float waypointSize = 0.5f;
    /// Physics layers the cars' obstacle rays see besides "AutonomousVehicle". [Default: none]
    std::vector<std::string> collisionLayers;
    /// Every lane; a lane's index here is its id. [Default: empty]
    std::vector<engine::Handle<Segment>> segments;
    /// The network's crossings, for authoring only. [Default: empty]
    std::vector<engine::Handle<Intersection>> intersections;
    /// Authoring only: the lane being edited. [Default: none]
    engine::Handle<Segment> curSegment;

    // Every lane's waypoints, lane by lane, each lane in driving order.
    std::vector<Waypoint*> GetAllWaypoints() const;
    void SaveTrafficSystem();
    void ResumeTrafficSystem();

    // The lane with this id, or null for an id outside the list.
    Segment* segment(int id) const;
    // Layer mask of the obstacle rays: "AutonomousVehicle" and every name of collisionLayers.
    // Worked out once; an unknown layer name is left out with a warning.
    unsigned ray_mask();

    // Checks the network's invariants once and warns about each broken one.
    void start() override;

private:
    bool mask_ready_ = false;
    unsigned mask_ = 0;
};

class Segment : public engine::Component {
public:
    /// Lanes a car may continue onto from this lane's last waypoint. [Default: empty]
    std::vector<engine::Handle<Segment>> nextSegments;
    /// The lane's number: its index in the traffic system's segments. [Default: 0]
    int id = 0;
    /// The lane's points in driving order. [Default: empty]
    std::vector<engine::Handle<Waypoint>> waypoints;

    // Whether `p` lies within the traffic system's tolerance of some piece of the lane.
    bool IsOnSegment(const glm::vec3& p) const;
    // Position of waypoint `i`; false when there is no such live waypoint.
    bool waypoint_position(int i, glm::vec3& out) const;
    int waypoint_count() const { return static_cast<int>(waypoints.size()); }
};

// The on-segment test of one lane piece: the excess of the path through `p` over the piece's
// length stays inside (-t, t).
bool on_piece(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p, float t);

class Waypoint : public engine::Component {
public:
    /// The lane that owns this point. [Default: none]
    engine::Handle<Segment> segment;

    // Authoring: takes the point into `_newSegment` and names it "Waypoint-<id>".
    void Refresh(int _newId, Segment* _newSegment);
    void RemoveCollider();
    glm::vec3 GetVisualPos() const { return transform().position() + glm::vec3(0, 0.5f, 0); }
};

// Space pauses and resumes every computer car that existed when the toggle started (a
// developer key: it acts only with --dev). Toggle() is the same step for a bound button.
class Deactivate : public engine::Component {
public:
    bool isActive = true;
    std::vector<engine::ObjectRef> vehicles;
    engine::Handle<TrafficSystem> ts;

    void start() override;
    void update() override;
    void Toggle();
};

void register_traffic_network(engine::TypeRegistry& reg);

}  // namespace TrafficSimulation
