/*
 * Gathers the scene's roads and tracks, populates them with vehicles, trains and pedestrians, and
 * picks pedestrian destinations on request. At start each section runs StartOnce before anything
 * spawns, and its handle is stored for the later draws. A spawn call draws random sections until
 * one offers a spawn point or the attempts run out, creates the prefab there under the pool object
 * and initializes its component. In dev mode update makes the same calls from the keyboard.
 */
#include "game/traffic/road_network/traffic_system.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/nav/nav_world.h"
#include "engine/scene/scene_manager.h"
#include "game/traffic/road_network/agent.h"

namespace Quenlor::Traffic {

engine::SceneObject* TrafficSystem::GetPedestrianDestination() {
    // Keeps drawing until a road answers; bounded so a network without pedestrian points
    // (which no spawned pedestrian can come from) never hangs the game.
    bool any = false;
    // One road with points is enough to go on, and it also proves that m_Roads is not empty, which
    // the random index below needs.
    for (auto& r : m_Roads) any |= r && !r->pedestrianSpawns.empty();
    if (!any) return nullptr;
    for (;;) {
        Road* road = m_Roads[static_cast<size_t>(engine().random().range(0, static_cast<int>(m_Roads.size())))].get();
        engine::SceneObject* spawn = nullptr;
        if (road && road->TryGetPedestrianSpawn(spawn)) return spawn;
    }
}

// Places at most one vehicle per call. Draws may repeat a section, so with 3 candidates the call
// gives up after 3 failures even if a free section was never drawn. Without reset the failures of
// earlier calls still count, which leaves fewer draws.
template <class Section>
void TrafficSystem::spawn_vehicle(const std::vector<engine::Handle<Section>>& candidates, const std::string& prefab,
                                  int& attempts, bool reset) {
    if (reset) attempts = 0;
    if (candidates.empty()) return;
    for (;;) {
        Section* section =
            candidates[static_cast<size_t>(engine().random().range(0, static_cast<int>(candidates.size())))].get();
        VehicleSpawn spawn;
        // A dead section handle, a section with nothing to offer and an empty spawn reference each
        // count as one failed attempt.
        if (section && section->TryGetVehicleSpawn(spawn) && spawn.spawn) {
            const engine::Transform& t = spawn.spawn->transform();
            engine::SceneObject* copy = engine().scenes().instantiate(prefab, t.position(), t.rotation(), pool.get());
            if (!copy) return;
            if (Vehicle* v = copy->get_component<Vehicle>()) v->Initialize(section, spawn.destination.get());
            return;
        }
        if (++attempts >= static_cast<int>(candidates.size())) return;
    }
}

void TrafficSystem::SpawnRoadVehicle(bool reset) {
    spawn_vehicle(m_Roads, vehiclePrefab, m_RoadVehicleSpawnAttempts, reset);
}
void TrafficSystem::SpawnRoadAraba(bool reset) {
    spawn_vehicle(m_Roads, arabaPrefab, m_RoadArabaSpawnAttempts, reset);
}
void TrafficSystem::SpawnTrain(bool reset) {
    spawn_vehicle(m_Tracks, trainPrefab, m_TrainSpawnAttempts, reset);
}
void TrafficSystem::SpawnTrain2(bool reset) {
    spawn_vehicle(m_Tracks, train2Prefab, m_Train2SpawnAttempts, reset);
}

// Follows the same attempt rule as spawn_vehicle, but the pedestrian gets no section or
// destination passed to Initialize.
void TrafficSystem::SpawnPedestrian(bool reset) {
    if (reset) m_PedestrianSpawnAttempts = 0;
    if (m_Roads.empty()) return;
    for (;;) {
        Road* road = m_Roads[static_cast<size_t>(engine().random().range(0, static_cast<int>(m_Roads.size())))].get();
        engine::SceneObject* spawn = nullptr;
        if (road && road->TryGetPedestrianSpawn(spawn)) {
            const engine::Transform& t = spawn->transform();
            engine::SceneObject* copy =
                engine().scenes().instantiate(pedestrianPrefab, t.position(), t.rotation(), pool.get());
            if (!copy) return;
            if (Agent* a = copy->get_component<Agent>()) a->Initialize();
            return;
        }
        if (++m_PedestrianSpawnAttempts >= static_cast<int>(m_Roads.size())) return;
    }
}

void TrafficSystem::start() {
    std::vector<Road*> roads;
    std::vector<Track*> tracks;
    engine().find_all(roads);
    engine().find_all(tracks);
    for (Road* r : roads) {
        r->StartOnce();
        m_Roads.emplace_back(r);
    }
    for (Track* t : tracks) {
        t->StartOnce();
        m_Tracks.emplace_back(t);
    }
    // The lists are filled before this return, so keyboard spawns and destinations work with
    // spawnOnStart off. Otherwise the default maxima reserve 100 + 5 + 100 + (5 + 5) * 4 = 245
    // agents.
    if (!spawnOnStart) return;
    // The crowd is sized for what starts here; trains are counted with a few carriages each.
    if (engine::NavWorld* nav = engine().nav())
        nav->reserve_agents(maxRoadVehicles + maxRoadAraba + maxPedestrians + (maxTrains + maxTrains2) * 4);
    // The maxima count calls, not results: a call that finds no free point adds nothing. Passing
    // true gives every call its full number of draws.
    for (int i = 0; i < maxRoadVehicles; ++i) SpawnRoadVehicle(true);
    for (int i = 0; i < maxRoadAraba; ++i) SpawnRoadAraba(true);
    for (int i = 0; i < maxTrains; ++i) SpawnTrain(true);
    for (int i = 0; i < maxTrains2; ++i) SpawnTrain2(true);
    for (int i = 0; i < maxPedestrians; ++i) SpawnPedestrian(true);
}

void TrafficSystem::update() {
    if (!engine().dev()) return;
    const engine::Input& in = engine().input();
    // Keyboard spawns are not held to the maxima.
    if (in.key_up(engine::Key::Backspace)) SpawnPedestrian(true);
    if (in.key_up(engine::Key::Return)) {
        SpawnRoadVehicle(true);
        SpawnRoadAraba(true);
    }
    if (in.key_up(engine::Key::RightShift)) SpawnTrain(true);
}

}  // namespace Quenlor::Traffic
