/*
 * Describes the road network's components to the engine's type registry, so that their fields can
 * be read from and written to scene JSON. Two FieldCodec specialisations convert the small records
 * that sections and junctions hold in vectors, and enum_field() adds enumerations that are stored
 * by name. register_road_network_types() uses both while it lists each component's fields and
 * operations. The specialisations have to stay ahead of that function, since C++ requires them to
 * be declared before the first use that would instantiate them.
 */
#include <array>
#include <string_view>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/junction.h"
#include "game/traffic/road_network/nav_section.h"
#include "game/traffic/road_network/traffic_system.h"

namespace engine {

// The records stored inside sections and junctions, written in scene files as objects.
template <>
struct FieldCodec<Quenlor::Traffic::VehicleSpawn> {
    static const char* label() { return "VehicleSpawn"; }
    // Walks the keys that are present instead of asking for each expected one. A missing key
    // therefore leaves its member as it was, while a misspelt key is reported as an error. On
    // failure, members decoded before the bad key have already been written to out.
    static bool decode(const nlohmann::json& j, Quenlor::Traffic::VehicleSpawn& out, RefResolver& r, std::string& err) {
        if (!j.is_object()) {
            err = "expected {\"spawn\": object, \"destination\": object}";
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "spawn") {
                // The comma expression first puts the key in front of the inner message and then
                // returns false, so an inner error "x" reaches the caller as "spawn: x".
                if (!FieldCodec<ObjectRef>::decode(*it, out.spawn, r, err)) return err = "spawn: " + err, false;
            } else if (it.key() == "destination") {
                if (!FieldCodec<Handle<Quenlor::Traffic::NavConnection>>::decode(*it, out.destination, r, err))
                    return err = "destination: " + err, false;
            } else {
                err = "unknown key '" + it.key() + "' (spawn, destination)";
                return false;
            }
        }
        return true;
    }
    // Must write exactly the keys that decode() accepts; a key added here alone would make
    // decode() reject the saved record as unknown.
    static nlohmann::json encode(const Quenlor::Traffic::VehicleSpawn& v) {
        return {{"spawn", FieldCodec<ObjectRef>::encode(v.spawn)},
                {"destination", FieldCodec<Handle<Quenlor::Traffic::NavConnection>>::encode(v.destination)}};
    }
};

// Follows the same rules as the spawn record: a list that is left out keeps its present content,
// and an unknown key fails the whole phase.
template <>
struct FieldCodec<Quenlor::Traffic::Junction::Phase> {
    using Phase = Quenlor::Traffic::Junction::Phase;
    using Zones = std::vector<Handle<Quenlor::Traffic::WaitZone>>;
    using Lights = std::vector<Handle<Quenlor::Traffic::TrafficLight>>;
    static const char* label() { return "Phase"; }
    static bool decode(const nlohmann::json& j, Phase& out, RefResolver& r, std::string& err) {
        if (!j.is_object()) {
            err = "expected a phase object";
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Each known key overwrites this with the result of its list, so that a single check
            // after the chain can add the key name to the error.
            bool ok = true;
            if (it.key() == "positiveZones")
                ok = FieldCodec<Zones>::decode(*it, out.positiveZones, r, err);
            else if (it.key() == "negativeZones")
                ok = FieldCodec<Zones>::decode(*it, out.negativeZones, r, err);
            else if (it.key() == "positiveLights")
                ok = FieldCodec<Lights>::decode(*it, out.positiveLights, r, err);
            else if (it.key() == "negativeLights")
                ok = FieldCodec<Lights>::decode(*it, out.negativeLights, r, err);
            else {
                err = "unknown key '" + it.key() + "' (positiveZones, negativeZones, positiveLights, negativeLights)";
                return false;
            }
            if (!ok) return err = it.key() + ": " + err, false;
        }
        return true;
    }
    // All four keys are written even when their lists are empty.
    static nlohmann::json encode(const Phase& p) {
        return {{"positiveZones", FieldCodec<Zones>::encode(p.positiveZones)},
                {"negativeZones", FieldCodec<Zones>::encode(p.negativeZones)},
                {"positiveLights", FieldCodec<Lights>::encode(p.positiveLights)},
                {"negativeLights", FieldCodec<Lights>::encode(p.negativeLights)}};
    }
};

}  // namespace engine

namespace game {

namespace {

using namespace Quenlor;
using namespace Quenlor::Traffic;

// The member `type` of these classes is keyed by its enumeration's name in scene files
// ("trafficType", "phaseType", "triggerType"): "type" already names the component.
// An enumeration field written by name in scene files (a number is accepted too).
template <class T, class E, size_t N>
void enum_field(engine::TypeBuilder<T>& b, const char* name, const char* label, E T::*member,
                const std::array<std::string_view, N>& names) {
    // Both lambdas outlive this call, so they capture the names by copy: some callers pass a
    // temporary array. The string views inside stay valid because they point at string literals.
    b.field_custom(name, label, [member, names](T& c, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
         if (j.is_string()) {
             // The position of a name is its enumeration value, so the array must follow the
             // enumeration's order from 0 without gaps: "Vehicle" is found at index 1 and becomes
             // TrafficType::Vehicle. The comparison is case-sensitive.
             for (size_t i = 0; i < N; ++i) {
                 if (j.get<std::string>() == names[i]) return c.*member = static_cast<E>(i), true;
             }
         } else if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < static_cast<int>(N)) {
             // With two names, 0 and 1 are accepted, while -1 and 2 fall through to the error.
             return c.*member = static_cast<E>(j.get<int>()), true;
         }
         // Reached by an unknown name, a number out of range or another JSON type. The member is
         // left unchanged, and the message lists the choices, as in "expected one of Pedestrian
         // Vehicle".
         err = "expected one of";
         for (auto n : names) err += " " + std::string(n);
         return false;
     }).reads([member, names](const T& c) {
        // The name is written whatever form was read, so a 1 in the scene is saved as "Vehicle".
        // The value is used as an index and must therefore be one of the named enumerators.
        return nlohmann::json(std::string(names[static_cast<size_t>(c.*member)]));
    });
}

// Shared by WaitZone and Agent, and kept in the order of TrafficType.
constexpr std::array<std::string_view, 2> kTrafficTypes{"Pedestrian", "Vehicle"};

}  // namespace

// Each base is added ahead of the types that inherit it: NavSection, Road, Junction on one side
// and Agent, Vehicle, Train on the other. In the chains, state(), range() and unit() qualify the
// field named just before them, so a new field must not be slipped in between.
void register_road_network_types(engine::TypeRegistry& reg) {
    reg.add<NavConnection>("Quenlor.Traffic.NavConnection")
        .field("m_NavSection", &NavConnection::m_NavSection)
        .state()
        .field("outConnections", &NavConnection::outConnections);
    // The elements of vehicleSpawns go through the VehicleSpawn codec above. The vehicle list is
    // state, since RegisterVehicle() and Forget() maintain it during play.
    reg.add<NavSection>("Quenlor.Traffic.NavSection")
        .field("vehicleSpawns", &NavSection::vehicleSpawns)
        .field("connections", &NavSection::connections)
        .field("speedLimit", &NavSection::speedLimit)
        .range(0, 1000)
        .unit("km/h")
        .field("m_CurrentVehicles", &NavSection::m_CurrentVehicles)
        .state();
    reg.add<Road>("Quenlor.Traffic.Road").inherit<NavSection>().field("pedestrianSpawns", &Road::pedestrianSpawns);
    // Adds no fields, but being a type of its own lets TrafficSystem gather tracks for trains
    // separately from roads.
    reg.add<Track>("Quenlor.Traffic.Track").inherit<NavSection>();

    // enum_field() is a free function that takes the builder, so it cannot be part of the chain;
    // the builder is kept in a variable for it. The trigger, junction and agent below do the same.
    auto zone = reg.add<WaitZone>("Quenlor.Traffic.WaitZone");
    enum_field(zone, "trafficType", "TrafficType", &WaitZone::type, kTrafficTypes);
    zone.field("opposite", &WaitZone::opposite).field("m_CanPass", &WaitZone::m_CanPass).state();

    reg.add<TrafficLight>("Quenlor.Traffic.TrafficLight")
        .field("Renderer", &TrafficLight::Renderer)
        .op("SetLight", &TrafficLight::SetLight);
    auto trigger = reg.add<JunctionTrigger>("Quenlor.Traffic.JunctionTrigger");
    enum_field(trigger, "triggerType", "TriggerType", &JunctionTrigger::type,
               std::array<std::string_view, 2>{"Enter", "Exit"});
    // State, because Junction::StartSection() fills it in from the junction's own trigger list.
    trigger.field("m_Junction", &JunctionTrigger::m_Junction)
        .state()
        .op("TriggerJunction", &JunctionTrigger::TriggerJunction);

    auto junction = reg.add<Junction>("Quenlor.Traffic.Junction").inherit<Road>();
    enum_field(junction, "phaseType", "PhaseType", &Junction::type,
               std::array<std::string_view, 2>{"Timed", "OnDemand"});
    // The lower bound keeps phaseInterval above zero; at zero, update() would change phase on
    // every frame that takes any time. The elements of phases use the Phase codec above.
    junction.field("phases", &Junction::phases)
        .field("triggers", &Junction::triggers)
        .field("phaseInterval", &Junction::phaseInterval)
        .range(0.001, 3600)
        .unit("s")
        .field("m_PhaseTimer", &Junction::m_PhaseTimer)
        .state()
        .field("m_PhaseEnded", &Junction::m_PhaseEnded)
        .state()
        .field("m_CurrentPhase", &Junction::m_CurrentPhase)
        .state()
        .op("ChangePhase", &Junction::ChangePhase)
        .op("TryChangePhase", &Junction::TryChangePhase)
        .op("EndPhase", &Junction::EndPhase);

    auto agent = reg.add<Agent>("Quenlor.Agent");
    // State, because agent() looks the component up on first use.
    agent.field("m_Agent", &Agent::m_Agent).state();
    enum_field(agent, "trafficType", "TrafficType", &Agent::type, kTrafficTypes);
    agent.field("maxSpeed", &Agent::maxSpeed)
        .range(0, 1000)
        .unit("km/h")
        .field("m_Speed", &Agent::m_Speed)
        .state()
        .field("m_Destination", &Agent::m_Destination)
        .state()
        .field("m_CurrentWaitZone", &Agent::m_CurrentWaitZone)
        .state()
        .field("m_IsWaiting", &Agent::m_IsWaiting)
        .state();
    // m_BlockedDistance carries no state() mark although its name looks like the runtime fields:
    // it is a setting with a range and a unit, whereas m_Blocked is state.
    reg.add<Vehicle>("Quenlor.Vehicle")
        .inherit<Agent>()
        .field("m_CurrentNavSection", &Vehicle::m_CurrentNavSection)
        .state()
        .field("m_CurrentOutConnection", &Vehicle::m_CurrentOutConnection)
        .state()
        .field("front", &Vehicle::front)
        .field("front2", &Vehicle::front2)
        .field("front3", &Vehicle::front3)
        .field("m_Blocked", &Vehicle::m_Blocked)
        .state()
        .field("m_BlockedDistance", &Vehicle::m_BlockedDistance)
        .range(0, 1000)
        .unit("wu");
    // The recorded trail and the distance driven are not registered, so these fields alone do not
    // describe where the carriages stand behind their engine.
    reg.add<Train>("Quenlor.Traffic.Train")
        .inherit<Vehicle>()
        .field("carriageCount", &Train::carriageCount)
        .range(0, 64)
        .field("m_Engine", &Train::m_Engine)
        .state()
        .field("m_CarriageIndex", &Train::m_CarriageIndex)
        .state()
        .field("m_MaxCarriages", &Train::m_MaxCarriages)
        .state();

    // The section lists and attempt counters are left out, as start() gathers the sections and the
    // spawn calls can reset the counters. The max fields set how many spawn calls start() makes
    // for each kind.
    reg.add<TrafficSystem>("Quenlor.Traffic.TrafficSystem")
        .field("drawGizmos", &TrafficSystem::drawGizmos)
        .field("pedestrianPrefab", &TrafficSystem::pedestrianPrefab)
        .field("vehiclePrefab", &TrafficSystem::vehiclePrefab)
        .field("arabaPrefab", &TrafficSystem::arabaPrefab)
        .field("trainPrefab", &TrafficSystem::trainPrefab)
        .field("train2Prefab", &TrafficSystem::train2Prefab)
        .field("trainCarriagePrefab", &TrafficSystem::trainCarriagePrefab)
        .field("pool", &TrafficSystem::pool)
        .field("spawnOnStart", &TrafficSystem::spawnOnStart)
        .field("maxRoadVehicles", &TrafficSystem::maxRoadVehicles)
        .range(0, 100000)
        .field("maxTrains", &TrafficSystem::maxTrains)
        .range(0, 100000)
        .field("maxTrains2", &TrafficSystem::maxTrains2)
        .range(0, 100000)
        .field("maxPedestrians", &TrafficSystem::maxPedestrians)
        .range(0, 100000)
        .field("maxRoadAraba", &TrafficSystem::maxRoadAraba)
        .range(0, 100000)
        .op("SpawnRoadVehicle", &TrafficSystem::SpawnRoadVehicle)
        .op("SpawnRoadAraba", &TrafficSystem::SpawnRoadAraba)
        .op("SpawnTrain", &TrafficSystem::SpawnTrain)
        .op("SpawnTrain2", &TrafficSystem::SpawnTrain2)
        .op("SpawnPedestrian", &TrafficSystem::SpawnPedestrian);
}

}  // namespace game
