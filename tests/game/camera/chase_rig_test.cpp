#include "game/camera/chase_rig.h"

#include <gtest/gtest.h>

namespace {

TEST(ChaseRig, FieldOfViewStaysWithinLimitsWhateverTheSpeed) {
    const float speeds[] = {0.0f, 10.0f, 70.0f, 200.0f, -120.0f, 1e6f};
    const float starts[] = {20.0f, 60.0f, 90.0f};
    for (float speed : speeds) {
        for (float start : starts) {
            float fov = start;
            for (int frame = 0; frame < 200; ++frame) {
                fov = game::chase_field_of_view(fov, speed, 60.0f, 74.0f, 30.0f, 0.016f);
                ASSERT_GE(fov, 60.0f) << "speed " << speed << " frame " << frame;
                ASSERT_LE(fov, 74.0f) << "speed " << speed << " frame " << frame;
            }
        }
    }
}

TEST(ChaseRig, FieldOfViewAimsAtSeventyFourAtSeventyMph) {
    // A long frame takes the whole step (fraction clamped to 1).
    EXPECT_FLOAT_EQ(game::chase_field_of_view(60.0f, 70.0f, 60.0f, 74.0f, 30.0f, 1.0f), 74.0f);
    EXPECT_FLOAT_EQ(game::chase_field_of_view(60.0f, 35.0f, 60.0f, 74.0f, 30.0f, 1.0f), 67.0f);
}

TEST(ChaseRig, SettlesBehindAndAboveTheCarAndTurnsTheShortWay) {
    game::ChaseSettings s;
    const glm::vec3 car(5.0f, 1.0f, 5.0f);
    // The car faces +X (yaw 90); the camera starts facing yaw 0 somewhere else.
    glm::vec3 cam(0.0f, 0.0f, 0.0f);
    float yaw = 0.0f;
    for (int i = 0; i < 300; ++i) {
        const game::ChasePose p = game::chase_pose(s, car, 90.0f, cam, yaw, 0.05f);
        cam = p.position;
        const glm::vec3 d = p.pivot - cam;
        yaw = glm::degrees(std::atan2(d.x, d.z));
    }
    EXPECT_NEAR(cam.x, 5.0f - 10.0f, 1e-3f);
    EXPECT_NEAR(cam.z, 5.0f, 1e-3f);
    EXPECT_NEAR(cam.y, 1.0f + 5.0f, 1e-3f);

    // From yaw 350 to a car at yaw 10 the camera swings through 0, not through 180.
    const game::ChasePose p = game::chase_pose(s, car, 10.0f, car + glm::vec3(0, 5, -10), 350.0f, 0.1f);
    const glm::vec3 d = p.pivot - p.position;
    const float new_yaw = glm::degrees(std::atan2(d.x, d.z));
    EXPECT_NEAR(new_yaw, -10.0f + 20.0f * 0.3f, 1e-3f);
}

}  // namespace
