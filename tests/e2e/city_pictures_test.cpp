// Pictures of the City after some minutes of traffic (manual): the whole map on the HUD, a light
// crossing and a district street seen from the chase camera. PARKADE_CITY_PICTURES names the
// folder for the PNGs, PARKADE_CITY_PICTURES_MINUTES the game minutes (default 20).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/e2e/game_run.h"

namespace {

TEST(CityPictures, DISABLED_MapAndALightCrossing) {
    const char* dir = std::getenv("PARKADE_CITY_PICTURES");
    if (!dir) GTEST_SKIP() << "PARKADE_CITY_PICTURES names the folder for the pictures";
    const char* m = std::getenv("PARKADE_CITY_PICTURES_MINUTES");
    const int minutes = m ? std::max(std::atoi(m), 0) : 20;
    engine::log::Capture capture;
    capture.silence(true);
    e2e::GameRun run(e2e::temp_prefs("city-pictures"), true);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("City"));
    run.run(1);
    // The cameras rest while the traffic runs: only the pictures are drawn.
    std::vector<engine::Camera*> cameras;
    run.engine->find_all(cameras);
    for (engine::Camera* c : cameras) c->set_enabled(false);
    run.run(minutes * 60 * 50);
    for (engine::Camera* c : cameras) c->set_enabled(true);

    // The player's car where it started (a car park on the south street): the map.
    run.run(5);
    run.renderer->request_screenshot(run.engine->time().frame_count + 1, std::string(dir) + "/city_map.png");
    run.run(2);
    // Then set down on the pavement at the south-west corner of the light crossing at
    // (40, -80), facing across it, so the chase camera looks over the crossing.
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    car->transform().set_position({26.0f, 0.8f, -93.0f});
    car->transform().set_euler_angles({0, 45, 0});
    if (auto* body = car->get_component<engine::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
    run.run(60);
    run.renderer->request_screenshot(run.engine->time().frame_count + 1, std::string(dir) + "/light_crossing.png");
    run.run(2);
    // And on the district's street between its first two rows of buildings, looking north.
    car->transform().set_position({60.0f, 0.8f, -75.0f});
    car->transform().set_euler_angles({0, 0, 0});
    if (auto* body = car->get_component<engine::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
    run.run(60);
    run.renderer->request_screenshot(run.engine->time().frame_count + 1, std::string(dir) + "/district.png");
    run.run(2);
    EXPECT_EQ(run.renderer->failed_screenshots(), 0);
}

}  // namespace
