/*
 * Drives a CityMap through whole engine frames and reads back what it did to its arrow. The
 * fixture builds the map object with the arrow as its child; a test then adds a car tagged
 * "Player", runs one frame, and compares the arrow's anchors and rotation with the car's ground
 * position and yaw. The last test covers the time before a car exists.
 */
#include "game/progression/city_map.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"

namespace {

// A map of the ground from (-100, -50) to (300, 150) with its arrow, and the player's car.
struct MapFixture {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    game::CityMap* map = nullptr;
    engine::SceneObject* arrow = nullptr;
    MapFixture() {
        game::register_game_types();
        engine::SceneObject* o = eng.create_object("Map");
        o->add_component<engine::RectTransform>();
        map = o->add_component<game::CityMap>();
        // Limits in world x and z: 400 wide and 200 deep. A car at (0, 0, 100) therefore lands at
        // (100/400, 150/200) = (0.25, 0.75).
        map->worldMin = {-100, -50};
        map->worldMax = {300, 150};
        arrow = eng.create_object("Car", o);
        arrow->add_component<engine::RectTransform>();
        arrow->add_component<engine::Image>();
        map->marker = engine::ObjectRef(arrow);
    }
    engine::SceneObject* player(glm::vec3 at, float yaw) {
        engine::SceneObject* car = eng.create_object("PlayerCar");
        car->set_tag("Player");
        car->transform().set_position(at);
        car->transform().set_euler_angles({0, yaw, 0});
        return car;
    }
};

TEST(CityMap, TheArrowSitsWhereTheCarIsAndPointsTheWayItFaces) {
    struct Case {
        glm::vec3 at;
        float yaw;
        glm::vec2 expected;  // on the map, 0..1 from the south-west corner
        float rotation;      // clockwise from north on screen
        const char* what;
    } cases[] = {
        {{-100, 0, -50}, 0, {0, 0}, 0, "south-west corner, heading north"},
        {{100, 0, 50}, 90, {0.5f, 0.5f}, 90, "the middle, heading east"},
        {{300, 0, 150}, 180, {1, 1}, 180, "north-east corner, heading south"},
        {{0, 0, 100}, -90, {0.25f, 0.75f}, -90, "heading west"},
        {{900, 0, -400}, 0, {1, 0}, 0, "off the map: kept on its edge"},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so no earlier tagged car is left for the map to find.
        MapFixture f;
        engine::SceneObject* car = f.player(c.at, c.yaw);
        f.eng.run_frame();
        const auto* rect = f.arrow->get_component<engine::RectTransform>();
        EXPECT_NEAR(rect->anchorMin.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(rect->anchorMin.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_EQ(rect->anchorMin, rect->anchorMax) << c.what;
        const float turned = f.arrow->get_component<engine::Image>()->rotation;
        // The remainder folds the difference into -180..180, so 270 and -90 count as the same
        // heading.
        EXPECT_NEAR(std::remainder(turned - c.rotation, 360.0f), 0.0f, 0.01f) << c.what;
        car->destroy();
    }
}

TEST(CityMap, TheArrowWaitsHiddenUntilThePlayersCarIsThere) {
    MapFixture f;
    f.eng.run_frame();
    EXPECT_FALSE(f.arrow->active_self()) << "no car yet";
    f.player({200, 0, 50}, 0);
    f.eng.run_frame();
    EXPECT_TRUE(f.arrow->active_self());
    // (200 + 100) / 400 = 0.75.
    EXPECT_NEAR(f.arrow->get_component<engine::RectTransform>()->anchorMin.x, 0.75f, 1e-4f);
}

}  // namespace
