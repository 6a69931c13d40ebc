// Registers every component of the waypoint traffic simulation.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace TrafficSimulation {
void register_waypoint_traffic_types(engine::TypeRegistry& reg);
}
