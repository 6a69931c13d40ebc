// The static road network: sections (roads, tracks, junctions) joined by connections, and the
// spawn points of its traffic. A vehicle registers with the section it drives on; a section
// only offers a spawn point while no vehicle is registered on it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

namespace Quenlor {
class Vehicle;
}

namespace Quenlor::Traffic {

class NavSection;

// A trigger volume tagged "RoadConnection" where a vehicle enters its section.
class NavConnection : public engine::Component {
public:
    engine::Handle<NavSection> m_NavSection;                    // set by the owning section at start
    std::vector<engine::Handle<NavConnection>> outConnections;  /// Where a vehicle may head next.

    NavSection* navSection() const { return m_NavSection.get(); }
    // A uniformly chosen out connection, or nullptr when there is none.
    NavConnection* GetOutConnection();
};

struct VehicleSpawn {
    engine::ObjectRef spawn;                    // position and rotation of the new vehicle
    engine::Handle<NavConnection> destination;  // where it first drives to
};

class NavSection : public engine::Component {
public:
    std::vector<VehicleSpawn> vehicleSpawns;                 /// Spawn points on this section.
    std::vector<engine::Handle<NavConnection>> connections;  /// This section's connections.
    int speedLimit = 20;                                     /// [Units: km/h] Default 20.
    // Vehicles on this section in registration order (may hold one twice).
    std::vector<engine::Handle<Vehicle>> m_CurrentVehicles;

    void start() override { StartOnce(); }
    // The section start, run once however many callers ask (the traffic system asks before
    // it spawns, so the order of starts in the scene does not matter).
    void StartOnce();
    bool TryGetVehicleSpawn(VehicleSpawn& spawn);
    void RegisterVehicle(Vehicle* input, bool isAdd);
    bool HasActiveTrains() const;
    // Removes every entry of `vehicle` without a warning (a vehicle that is going away).
    void Forget(const Vehicle* vehicle);

protected:
    virtual void StartSection();

private:
    bool started_ = false;
};

class Road : public NavSection {
public:
    std::vector<engine::ObjectRef> pedestrianSpawns;  /// Pedestrian spawn points and destinations.

    // A uniformly chosen pedestrian spawn point, or false when there is none.
    bool TryGetPedestrianSpawn(engine::SceneObject*& spawn);
};

// A rail section for trains.
class Track : public NavSection {};

}  // namespace Quenlor::Traffic
