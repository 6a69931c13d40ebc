/*
 * Describes the navigation components to the type registry, with their field names, ranges and
 * callable operations, and adds the navigation cache check to the scene checks. Surface areas are
 * read and written by name through one table, so both directions agree.
 */
#include <array>
#include <string_view>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/scene/content_tool.h"

namespace engine {

namespace {

struct AreaName {
    NavArea area;
    std::string_view name;
};
// A new NavArea needs an entry here, a larger array size and a mention in the error text below, as
// well as its flags in nav_flags_of().
constexpr std::array<AreaName, 6> kAreaNames{{{NavArea::Pavement, "Pavement"},
                                              {NavArea::Road, "Road"},
                                              {NavArea::Rail, "Rail"},
                                              {NavArea::Crossing, "Crossing"},
                                              {NavArea::LevelCrossing, "LevelCrossing"},
                                              {NavArea::FootCrossing, "FootCrossing"}}};

}  // namespace

void register_nav_types(TypeRegistry& reg) {
    add_scene_check(&check_nav_cache);
    reg.add<NavSurface>("NavSurface")
        .field_custom("surface", "NavArea",
                      [](NavSurface& s, const nlohmann::json& j, RefResolver&, std::string& err) {
                          if (j.is_string()) {
                              for (const AreaName& a : kAreaNames) {
                                  // The comma expression stores the area and then returns true.
                                  // Names must match exactly, including case.
                                  if (j.get<std::string>() == a.name) return s.surface = a.area, true;
                              }
                          }
                          err = "expected one of Pavement, Road, Rail, Crossing, LevelCrossing, FootCrossing";
                          return false;
                      })
        .reads([](const NavSurface& s) {
            for (const AreaName& a : kAreaNames) {
                if (a.area == s.surface) return nlohmann::json(std::string(a.name));
            }
            // An area that is not in the table reads as null.
            return nlohmann::json();
        })
        .field("size", &NavSurface::size);
    // The cell sizes start above zero because bake() divides by them. A radius or climb of 0 is
    // allowed and becomes 0 cells, which for the radius means no erosion.
    reg.add<NavMeshSettings>("NavMeshSettings")
        .field("cellSize", &NavMeshSettings::cellSize)
        .range(0.001, 10)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .range(0.001, 10)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .range(0.001, 100)
        .field("agentRadius", &NavMeshSettings::agentRadius)
        .range(0, 100)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .range(0, 100)
        .field("maxSlope", &NavMeshSettings::maxSlope)
        .range(0, 90)
        .field("maxAgentRadius", &NavMeshSettings::maxAgentRadius)
        .range(0.001, 10);
    // walkableFlags runs from 1 to 7, the combinations of road 1, pavement 2 and rail 4; for
    // example 3 is road and pavement. 0 is left out because it would match no polygon. The radius
    // range is wider than the default crowd limit, so a large agent also needs a higher
    // maxAgentRadius in the scene's settings.
    reg.add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .range(0, 1000)
        .unit("wu/s")
        .field("acceleration", &NavMeshAgent::acceleration)
        .range(0.001, 1000)
        .field("radius", &NavMeshAgent::radius)
        .range(0.001, 10)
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
