#include <array>
#include <string_view>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/nav/nav_agent.h"

namespace engine {

namespace {

struct AreaName {
    NavArea area;
    std::string_view name;
};
constexpr std::array<AreaName, 5> kAreaNames{{{NavArea::Pavement, "Pavement"},
                                              {NavArea::Road, "Road"},
                                              {NavArea::Rail, "Rail"},
                                              {NavArea::Crossing, "Crossing"},
                                              {NavArea::LevelCrossing, "LevelCrossing"}}};

}  // namespace

void register_nav_types(TypeRegistry& reg) {
    reg.add<NavSurface>("NavSurface")
        .field_custom("surface", "NavArea",
                      [](NavSurface& s, const nlohmann::json& j, RefResolver&, std::string& err) {
                          if (j.is_string()) {
                              for (const AreaName& a : kAreaNames) {
                                  if (j.get<std::string>() == a.name) return s.surface = a.area, true;
                              }
                          }
                          err = "expected one of Pavement, Road, Rail, Crossing, LevelCrossing";
                          return false;
                      })
        .reads([](const NavSurface& s) {
            for (const AreaName& a : kAreaNames) {
                if (a.area == s.surface) return nlohmann::json(std::string(a.name));
            }
            return nlohmann::json();
        })
        .field("size", &NavSurface::size);
    reg.add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .range(0, 1000)
        .unit("wu/s")
        .field("acceleration", &NavMeshAgent::acceleration)
        .range(0.001, 1000)
        .field("radius", &NavMeshAgent::radius)
        .range(0.001, 0.25)
        .field("height", &NavMeshAgent::height)
        .range(0.001, 100)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .range(0, 100)
        .field("walkableFlags", &NavMeshAgent::walkableFlags)
        .range(1, 7)
        .field("avoidance", &NavMeshAgent::avoidance)
        .op("set_speed", &NavMeshAgent::set_speed)
        .op("stop", &NavMeshAgent::stop);
}

}  // namespace engine
