// How exactly the car must stand in the painted bay: a car stopped off-centre or crooked by up
// to the tolerance a player can see between the lines scores; a little beyond it does not.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// The painted frame leaves this much room round a centred car (2.55 m between the side lines
// for a 1.8 m car; 5.5 m from the front line to the end of the side lines for a 4.2 m car),
// and the bay accepts the car anywhere inside it, with a few centimetres to spare.
constexpr float kLateral = 0.35f;       // metres either side
constexpr float kLongitudinal = 0.55f;  // metres forwards or back
constexpr float kYaw = 8.0f;            // degrees either way, centred

struct Pose {
    float dx, dz, yaw;
    bool parks;
};

bool parks_at(const std::string& prefs_path, const Pose& p) {
    GameRun run(prefs_path);
    run.input.quit_at_end = false;
    if (!run.start("Baslangic")) return false;
    run.run(3);
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    engine::SceneObject* bay = run.engine->find("Level0/Bay");
    if (!car || !bay) return false;
    const glm::quat bay_rot = bay->transform().rotation();
    const glm::vec3 at = bay->transform().position() + bay_rot * glm::vec3(p.dx, 0.0f, p.dz);
    car->transform().set_position_and_rotation({at.x, 0.56f, at.z},
                                               bay_rot * engine::euler_to_quat(glm::vec3(0.0f, p.yaw, 0.0f)));
    if (auto* body = car->get_component<engine::Rigidbody>()) body->set_velocity(glm::vec3(0.0f));
    run.run(300);  // six seconds: settle, then the four-second countdown
    return run.engine->find("HUD/FinishMenu")->active_self();
}

TEST(ParkingTolerance, OffCentreUpToTheVisibleRoomScoresAndJustBeyondDoesNot) {
    const auto path = e2e::temp_prefs("tolerance");
    {
        GameRun seed(path);
        seed.input.quit_at_end = false;
        engine::log::Capture cap;
        cap.silence(true);
        ASSERT_TRUE(seed.start("startup"));
        seed.run(30);
    }
    const Pose poses[] = {
        {0, 0, 0, true},
        {kLateral, 0, 0, true},
        {-kLateral, 0, 0, true},
        {0, kLongitudinal, 0, true},
        {0, -kLongitudinal, 0, true},
        {kLateral * 0.7f, kLongitudinal * 0.7f, 0, true},
        {0, 0, kYaw, true},
        {0, 0, -kYaw, true},
        {kLateral + 0.2f, 0, 0, false},
        {-kLateral - 0.2f, 0, 0, false},
        {0, kLongitudinal + 0.25f, 0, false},
        {0, -kLongitudinal - 0.25f, 0, false},
        {0, 0, kYaw + 8.0f, false},
    };
    for (const Pose& p : poses) {
        engine::log::Capture cap;
        cap.silence(true);
        EXPECT_EQ(parks_at(path, p), p.parks) << "dx " << p.dx << " dz " << p.dz << " yaw " << p.yaw;
    }
}

}  // namespace
