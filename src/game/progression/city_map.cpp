/*
 * Places the marker each frame: the car's ground position becomes a fraction of the map rectangle
 * for the marker's anchors, and its heading becomes the image's rotation.
 */
#include "game/progression/city_map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/ui/widgets.h"

namespace game {

// World z feeds the map's y. With the default corners, x = 50 gives (50 + 100) / 200 = 0.75, and x
// = 150 gives 1.25, clamped to 1. An axis of zero span gives 0.5 instead of a division by zero.
glm::vec2 CityMap::MapPoint(const glm::vec3& world) const {
    const glm::vec2 span = worldMax - worldMin;
    const glm::vec2 at{span.x != 0.0f ? (world.x - worldMin.x) / span.x : 0.5f,
                       span.y != 0.0f ? (world.z - worldMin.y) / span.y : 0.5f};
    return glm::clamp(at, glm::vec2(0.0f), glm::vec2(1.0f));
}

void CityMap::update() {
    engine::SceneObject* mark = marker.get();
    if (!mark) return;
    engine::SceneObject* car = player_.get();
    if (!car) {
        car = engine().find_with_tag("Player");
        player_ = engine::ObjectRef(car);
    }
    // Without a car the marker is hidden, and the tag lookup repeats each frame until one is
    // found.
    mark->set_active(car != nullptr);
    if (!car) return;
    const engine::Transform& t = car->transform();
    if (auto* rect = mark->get_component<engine::RectTransform>()) {
        const glm::vec2 at = MapPoint(t.position());
        rect->anchorMin = at;
        rect->anchorMax = at;
    }
    if (auto* image = mark->get_component<engine::Image>()) {
        // Clockwise from north (+z) on screen, as the car turns from north towards east.
        const glm::vec3 f = t.forward();
        // Facing east, (1, 0), gives 90 degrees. A nearly vertical forward has no heading, so the
        // last rotation stays.
        if (std::abs(f.x) + std::abs(f.z) > 1e-4f) image->rotation = glm::degrees(std::atan2(f.x, f.z));
    }
}

void register_city_map(engine::TypeRegistry& reg) {
    reg.add<CityMap>("CityMap")
        .field("worldMin", &CityMap::worldMin)
        .field("worldMax", &CityMap::worldMax)
        .field("marker", &CityMap::marker);
}

}  // namespace game
