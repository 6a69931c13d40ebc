/*
 * Describes the components of the waypoint traffic to the engine's type registry, binding string
 * names to member pointers and methods. register_waypoint_traffic_types is the entry point and
 * passes one registry through the group functions in turn. Within a chain, range, unit and state
 * qualify the field named just before them, so a line moved on its own attaches to a different
 * field. Enumeration and target fields rely on the FieldCodec specializations in
 * waypoint_codecs.h, which is why that header is included here.
 */
#include "game/traffic/waypoint/waypoint_types.h"

#include "engine/core/type_registry.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/traffic/waypoint/stop_volumes.h"
#include "game/traffic/waypoint/waypoint_codecs.h"

namespace TrafficSimulation {

// Registers the road network: the system with its lanes and crossings, the lanes, their waypoints,
// and Deactivate. The strings are separate from the C++ names, so renaming a member leaves its
// registered name as it was until the string is edited too.
void register_traffic_network(engine::TypeRegistry& reg) {
    reg.add<TrafficSystem>("TrafficSimulation.TrafficSystem")
        .field("hideGuizmos", &TrafficSystem::hideGuizmos)
        .field("segDetectThresh", &TrafficSystem::segDetectThresh)
        .range(0, 1e6)
        .unit("m")
        .field("arrowDrawType", &TrafficSystem::arrowDrawType)
        .field("arrowCount", &TrafficSystem::arrowCount)
        .field("arrowDistance", &TrafficSystem::arrowDistance)
        .field("arrowSizeWaypoint", &TrafficSystem::arrowSizeWaypoint)
        .field("arrowSizeIntersection", &TrafficSystem::arrowSizeIntersection)
        .field("waypointSize", &TrafficSystem::waypointSize)
        .field("collisionLayers", &TrafficSystem::collisionLayers)
        .field("segments", &TrafficSystem::segments)
        .field("intersections", &TrafficSystem::intersections)
        .field("curSegment", &TrafficSystem::curSegment);
    // The range keeps lane ids at zero or above, apart from the -1 that
    // VehicleAI::pastTargetSegment holds until a car has left its first lane.
    reg.add<Segment>("TrafficSimulation.Segment")
        .field("nextSegments", &Segment::nextSegments)
        .field("id", &Segment::id)
        .range(0, 1e9)
        .field("waypoints", &Segment::waypoints);
    // An op binds a method under a name, as field does for a data member.
    reg.add<Waypoint>("TrafficSimulation.Waypoint")
        .field("segment", &Waypoint::segment)
        .op("RemoveCollider", &Waypoint::RemoveCollider);
    // All three fields are marked as state, so this type has no plain settings; Toggle is its one
    // operation.
    reg.add<Deactivate>("TrafficSimulation.Deactivate")
        .field("isActive", &Deactivate::isActive)
        .state()
        .field("vehicles", &Deactivate::vehicles)
        .state()
        .field("ts", &Deactivate::ts)
        .state()
        .op("Toggle", &Deactivate::Toggle);
}

// Registers the wheel drive and its keyboard driver together, since VehicleController does nothing
// but feed WheelDrive::Move.
void register_wheel_drive(engine::TypeRegistry& reg) {
    // minSpeed, maxSpeed and steeringSpeedMax carry no unit because theirs depends on unitType: 50
    // means km/h or mph. steeringLerp starts at 0 because Move clamps its product with the frame
    // time to 0 .. 1, so a negative rate would freeze the steering. wheels is state that on_enable
    // rebuilds; the private shapes_made_ flag is not registered.
    reg.add<WheelDrive>("TrafficSimulation.WheelDrive")
        .field("downForce", &WheelDrive::downForce)
        .field("maxAngle", &WheelDrive::maxAngle)
        .unit("deg")
        .field("steeringLerp", &WheelDrive::steeringLerp)
        .range(0, 1e6)
        .field("steeringSpeedMax", &WheelDrive::steeringSpeedMax)
        .field("maxTorque", &WheelDrive::maxTorque)
        .unit("N·m")
        .field("brakeTorque", &WheelDrive::brakeTorque)
        .range(0, 1e9)
        .unit("N·m")
        .field("unitType", &WheelDrive::unitType)
        .field("minSpeed", &WheelDrive::minSpeed)
        .field("maxSpeed", &WheelDrive::maxSpeed)
        .field("leftWheelShape", &WheelDrive::leftWheelShape)
        .field("rightWheelShape", &WheelDrive::rightWheelShape)
        .field("animateWheels", &WheelDrive::animateWheels)
        .field("driveType", &WheelDrive::driveType)
        .field("wheels", &WheelDrive::wheels)
        .state()
        .field("currentSteering", &WheelDrive::currentSteering)
        .state();
    // The handle is marked as state because awake looks it up on the same object, overwriting what
    // it held.
    reg.add<VehicleController>("TrafficSimulation.VehicleController")
        .field("wheelDrive", &VehicleController::wheelDrive)
        .state();
}

// Registers the computer driver. Its settings come first, then the values it works out while
// driving, from wheelDrive to futureTarget, each marked as state.
void register_vehicle_ai(engine::TypeRegistry& reg) {
    // vehicleStatus is a plain field although crossings write it while the game runs. The private
    // timers for a stuck or tipped car are not registered, so a new component starts them at zero.
    // Both targets go through the [segment, waypoint] codec.
    reg.add<VehicleAI>("TrafficSimulation.VehicleAI")
        .field("trafficSystem", &VehicleAI::trafficSystem)
        .field("waypointThresh", &VehicleAI::waypointThresh)
        .unit("m")
        .field("raycastAnchor", &VehicleAI::raycastAnchor)
        .field("raycastLength", &VehicleAI::raycastLength)
        .range(0, 1e6)
        .unit("m")
        .field("raySpacing", &VehicleAI::raySpacing)
        .unit("deg")
        .field("raysNumber", &VehicleAI::raysNumber)
        .field("emergencyBrakeThresh", &VehicleAI::emergencyBrakeThresh)
        .unit("m")
        .field("slowDownThresh", &VehicleAI::slowDownThresh)
        .unit("m")
        .field("vehicleStatus", &VehicleAI::vehicleStatus)
        .field("wheelDrive", &VehicleAI::wheelDrive)
        .state()
        .field("initMaxSpeed", &VehicleAI::initMaxSpeed)
        .state()
        .field("pastTargetSegment", &VehicleAI::pastTargetSegment)
        .state()
        .field("currentTarget", &VehicleAI::currentTarget)
        .state()
        .field("futureTarget", &VehicleAI::futureTarget)
        .state();
}

// Registers crossings and the link that ties a light to a crossing and a light group.
void register_intersection_types(engine::TypeRegistry& reg) {
    // lightsDuration must stay above zero, at least 0.01 s, while orangeLightDuration may be 0.
    // The two vehicle lists and their mem counterparts are state; currentRedLightsGroup is a plain
    // field, so it is handled like the settings around it.
    reg.add<Intersection>("TrafficSimulation.Intersection")
        .field("intersectionType", &Intersection::intersectionType)
        .field("id", &Intersection::id)
        .field("prioritySegments", &Intersection::prioritySegments)
        .field("lightsDuration", &Intersection::lightsDuration)
        .range(0.01, 1e6)
        .unit("s")
        .field("orangeLightDuration", &Intersection::orangeLightDuration)
        .range(0, 1e6)
        .unit("s")
        .field("lightsNbr1", &Intersection::lightsNbr1)
        .field("lightsNbr2", &Intersection::lightsNbr2)
        .field("vehiclesQueue", &Intersection::vehiclesQueue)
        .state()
        .field("vehiclesInIntersection", &Intersection::vehiclesInIntersection)
        .state()
        .field("trafficSystem", &Intersection::trafficSystem)
        .field("currentRedLightsGroup", &Intersection::currentRedLightsGroup)
        .field("memVehiclesQueue", &Intersection::memVehiclesQueue)
        .state()
        .field("memVehiclesInIntersection", &Intersection::memVehiclesInIntersection)
        .state()
        .op("SwitchLights", &Intersection::SwitchLights)
        .op("MoveVehiclesQueue", &Intersection::MoveVehiclesQueue)
        .op("SaveIntersectionStatus", &Intersection::SaveIntersectionStatus)
        .op("ResumeIntersectionStatus", &Intersection::ResumeIntersectionStatus);
    reg.add<RedLightStatus>("TrafficSimulation.RedLightStatus")
        .field("lightGroupId", &RedLightStatus::lightGroupId)
        .field("intersection", &RedLightStatus::intersection)
        .field("pointLight", &RedLightStatus::pointLight);
}

// A new group of traffic components needs its call added here to be registered along with the
// others.
void register_waypoint_traffic_types(engine::TypeRegistry& reg) {
    register_traffic_network(reg);
    register_wheel_drive(reg);
    register_vehicle_ai(reg);
    register_intersection_types(reg);
    register_stop_volumes(reg);
}

}  // namespace TrafficSimulation
