// The city's map in a corner of the screen. The streets, car parks and the district are the
// map's own images (content); this places the player's car on it each frame, as an arrow
// turned the way the car faces.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class CityMap : public engine::Component {
public:
    /// South-west corner (x, z) of the ground the map's rectangle shows. [Units: m]
    /// [Default: -100, -100]
    glm::vec2 worldMin{-100.0f, -100.0f};
    /// North-east corner (x, z); north is up on the map. [Units: m] [Default: 100, 100]
    glm::vec2 worldMax{100.0f, 100.0f};
    /// The arrow: a child of the map whose anchors are set to the car's place (kept on the
    /// map's edge when the car is off it) and whose image turns with the car. [Default: none]
    engine::ObjectRef marker;

    void update() override;

    // Where a ground point lies on the map, 0..1 from the south-west corner.
    glm::vec2 MapPoint(const glm::vec3& world) const;

private:
    engine::ObjectRef player_;  // the car tagged "Player", looked up until it is there
};

void register_city_map(engine::TypeRegistry& reg);

}  // namespace game
