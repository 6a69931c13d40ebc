// The scene's road-network traffic: collects roads and tracks, spawns the starting cars,
// trains and pedestrians, converts speeds for the navigation agents, and (with --dev) spawns
// more from the keyboard: Backspace a pedestrian, Return a vehicle and a car, Right Shift a
// train, each on release.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/traffic/road_network/nav_section.h"

namespace engine {
class SceneObject;
}

namespace Quenlor::Traffic {

class TrafficSystem : public engine::Component {
public:
    bool drawGizmos = false;          /// Editor drawing. Default false.
    std::string pedestrianPrefab;     /// Template of a pedestrian (an Agent).
    std::string vehiclePrefab;        /// Template of a road vehicle.
    std::string arabaPrefab;          /// Template of the car.
    std::string trainPrefab;          /// Template of a train engine.
    std::string train2Prefab;         /// Template of the second train engine.
    std::string trainCarriagePrefab;  /// Template of a carriage (carriageCount 0).
    engine::ObjectRef pool;           /// Parent of every spawned agent.
    bool spawnOnStart = true;         /// Default true.
    int maxRoadVehicles = 100;        /// Spawn calls at start. Default 100.
    int maxTrains = 5;                /// Default 5.
    int maxTrains2 = 5;               /// Default 5.
    int maxPedestrians = 100;         /// Default 100.
    int maxRoadAraba = 5;             /// Default 5.
    std::vector<engine::Handle<Road>> m_Roads;
    std::vector<engine::Handle<Track>> m_Tracks;
    int m_RoadVehicleSpawnAttempts = 0;
    int m_RoadArabaSpawnAttempts = 0;
    int m_TrainSpawnAttempts = 0;
    int m_Train2SpawnAttempts = 0;
    int m_PedestrianSpawnAttempts = 0;

    // The scene's traffic system: the stored one, else the first in the scene.
    static float GetAgentSpeedFromKPH(int kph) { return static_cast<float>(kph) * 0.02f; }
    engine::SceneObject* GetPedestrianDestination();

    void SpawnRoadVehicle(bool reset);
    void SpawnRoadAraba(bool reset);
    void SpawnTrain(bool reset);
    void SpawnTrain2(bool reset);
    void SpawnPedestrian(bool reset);

    void start() override;
    void update() override;

private:
    template <class Section>
    void spawn_vehicle(const std::vector<engine::Handle<Section>>& candidates, const std::string& prefab, int& attempts,
                       bool reset);
};

}  // namespace Quenlor::Traffic
