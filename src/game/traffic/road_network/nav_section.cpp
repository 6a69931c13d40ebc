/*
 * Keeps each section's list of vehicles and draws random spawn points and onward connections.
 * StartOnce() links the connections back to their section. The vehicle list then decides whether a
 * section offers a vehicle spawn and whether a junction may change phase on a train's trigger.
 */
#include "game/traffic/road_network/nav_section.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/traffic/road_network/agent.h"

namespace Quenlor::Traffic {

NavConnection* NavConnection::GetOutConnection() {
    if (outConnections.empty()) return nullptr;
    const int i = engine().random().range(0, static_cast<int>(outConnections.size()));
    return outConnections[static_cast<size_t>(i)].get();
}

void NavSection::StartOnce() {
    if (started_) return;
    started_ = true;
    m_CurrentVehicles.reserve(8);
    StartSection();
}

void NavSection::StartSection() {
    for (auto& c : connections) {
        if (c) c->m_NavSection = this;
    }
}

bool NavSection::TryGetVehicleSpawn(VehicleSpawn& spawn) {
    if (!m_CurrentVehicles.empty() || vehicleSpawns.empty()) {
        spawn = {};
        return false;
    }
    spawn = vehicleSpawns[static_cast<size_t>(engine().random().range(0, static_cast<int>(vehicleSpawns.size())))];
    return true;
}

// Adding does not look for duplicates, and removing erases the first match only, so a vehicle
// registered twice must be removed twice. Removing null matches nothing and logs the warning.
void NavSection::RegisterVehicle(Vehicle* input, bool isAdd) {
    if (isAdd) {
        m_CurrentVehicles.emplace_back(input);
        return;
    }
    auto it = std::find_if(m_CurrentVehicles.begin(), m_CurrentVehicles.end(),
                           [&](const engine::Handle<Vehicle>& v) { return v.get() == input && input; });
    if (it == m_CurrentVehicles.end()) {
        engine::log::warning("Traffic: Attempted to remove non-existing vehicle from Road: " + object().name());
        return;
    }
    m_CurrentVehicles.erase(it);
}

void NavSection::Forget(const Vehicle* vehicle) {
    // Dead handles go too, because TryGetVehicleSpawn() counts entries without resolving them.
    std::erase_if(m_CurrentVehicles, [&](const engine::Handle<Vehicle>& v) { return !v || v.get() == vehicle; });
}

// True from two train entries upward, so a single entry does not hold back a phase change.
bool NavSection::HasActiveTrains() const {
    int trains = 0;
    for (const auto& v : m_CurrentVehicles) {
        if (v && v->object().get_component<Train>() && ++trains >= 2) return true;
    }
    return false;
}

bool Road::TryGetPedestrianSpawn(engine::SceneObject*& spawn) {
    spawn = nullptr;
    if (pedestrianSpawns.empty()) return false;
    spawn = pedestrianSpawns[static_cast<size_t>(engine().random().range(0, static_cast<int>(pedestrianSpawns.size())))]
                .get();
    // False also when the drawn reference no longer resolves; callers then draw again.
    return spawn != nullptr;
}

}  // namespace Quenlor::Traffic
