// Scene-file forms of the waypoint traffic's own field types: enumerations by name or number
// ("TRAFFIC_LIGHT" or 1) and a target as [segment, waypoint].
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/field_codec.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "game/traffic/waypoint/wheel_drive.h"

namespace TrafficSimulation {

// Names of an enumeration whose values run 0 .. N-1.
template <class E>
struct EnumNames;
// The index of a name is the value it stands for: decode casts the index to the enumeration and
// encode indexes with the value. The names must keep the enumerators' order, and a new enumerator
// needs its name at the matching place.
template <>
struct EnumNames<ArrowDraw> {
    static constexpr const char* label = "ArrowDraw";
    static constexpr std::array<const char*, 3> names{"FixedCount", "ByLength", "Off"};
};
template <>
struct EnumNames<Status> {
    static constexpr const char* label = "Status";
    static constexpr std::array<const char*, 3> names{"GO", "STOP", "SLOW_DOWN"};
};
template <>
struct EnumNames<DriveType> {
    static constexpr const char* label = "DriveType";
    static constexpr std::array<const char*, 3> names{"RearWheelDrive", "FrontWheelDrive", "AllWheelDrive"};
};
template <>
struct EnumNames<UnitType> {
    static constexpr const char* label = "UnitType";
    static constexpr std::array<const char*, 2> names{"KMH", "MPH"};
};
template <>
struct EnumNames<IntersectionType> {
    static constexpr const char* label = "IntersectionType";
    static constexpr std::array<const char*, 2> names{"STOP", "TRAFFIC_LIGHT"};
};

// EnumNames has no general definition, so an enumeration without a specialization fails this test
// and the codec below does not apply to it.
template <class E>
concept NamedEnum = requires {
    EnumNames<E>::names;
};

}  // namespace TrafficSimulation

namespace engine {

template <TrafficSimulation::NamedEnum E>
struct FieldCodec<E> {
    using Names = TrafficSimulation::EnumNames<E>;
    static const char* label() { return Names::label; }
    // Compares each index by exact name or by integer. For Status, "SLOW_DOWN" and 2 both give
    // SLOW_DOWN, while "slow_down", 3 and 2.0 match nothing; out then keeps its old value.
    static bool decode(const nlohmann::json& j, E& out, RefResolver&, std::string& err) {
        for (std::size_t i = 0; i < Names::names.size(); ++i) {
            if ((j.is_string() && j.get<std::string>() == Names::names[i]) ||
                (j.is_number_integer() && j.get<long long>() == static_cast<long long>(i))) {
                out = static_cast<E>(i);
                return true;
            }
        }
        // For UnitType the message reads: expected a UnitType ("KMH", "MPH" or its number).
        std::string expected;
        for (const char* n : Names::names) expected += std::string(expected.empty() ? "\"" : ", \"") + n + "\"";
        err = std::string("expected a ") + Names::label + " (" + expected + " or its number)";
        return false;
    }
    static nlohmann::json encode(const E& e) {
        // A negative value turns into a huge index here, so it fails the range test like one past
        // the end and is written as a plain number.
        const auto i = static_cast<std::size_t>(e);
        if (i < Names::names.size()) return std::string(Names::names[i]);
        return static_cast<long long>(e);
    }
};

template <>
struct FieldCodec<TrafficSimulation::Target> {
    static const char* label() { return "[segment, waypoint]"; }
    static bool decode(const nlohmann::json& j, TrafficSimulation::Target& out, RefResolver&, std::string& err) {
        // The size is tested before j[0] and j[1] are read. Only the form is checked: whether the
        // lane and point exist is for VehicleAI::target_position to find out.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) {
            err = "expected [segment, waypoint]";
            return false;
        }
        out = {j[0].get<int>(), j[1].get<int>()};
        return true;
    }
    static nlohmann::json encode(const TrafficSimulation::Target& t) { return {t.segment, t.waypoint}; }
};

}  // namespace engine
