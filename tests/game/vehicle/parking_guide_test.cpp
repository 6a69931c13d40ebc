// The parking guide's prediction: where each wheel goes for the steering held now.
#include "game/vehicle/parking_guide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kWheelbase = 2.6f;
const glm::vec3 kWheels[] = {{-0.8f, 0.0f, 2.6f}, {0.8f, 0.0f, 2.6f}, {-0.8f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f}};

TEST(ParkingGuide, StraightWheelsRunStraightAndTurnedOnesCircleTheTurnsCentre) {
    for (const glm::vec3 w : kWheels) {
        EXPECT_NEAR(glm::distance(game::predicted_point(w, kWheelbase, 0.0f, 3.0f), w + glm::vec3(0, 0, 3)), 0.0f,
                    1e-5f);
        EXPECT_NEAR(glm::distance(game::predicted_point(w, kWheelbase, 0.0f, -3.0f), w - glm::vec3(0, 0, 3)), 0.0f,
                    1e-5f);
    }
    struct Case {
        float steer_deg, distance;
    };
    for (const Case c : {Case{30.0f, 4.0f}, Case{-30.0f, 4.0f}, Case{35.0f, -5.0f}, Case{-12.0f, -2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.steer_deg << " deg, " << c.distance << " m");
        // The turn's centre: on the rear axle's line, wheelbase / tan(steer) to the right.
        const glm::vec3 centre{kWheelbase / std::tan(c.steer_deg * 3.14159265f / 180.0f), 0.0f, 0.0f};
        for (const glm::vec3 w : kWheels) {
            const glm::vec3 p = game::predicted_point(w, kWheelbase, c.steer_deg, c.distance);
            EXPECT_NEAR(glm::distance(p, centre), glm::distance(w, centre), 1e-3f) << "a wheel keeps its circle";
        }
        // The rear axle's middle rolls the distance along its arc: forwards ahead, backwards behind,
        // and towards the side steered (behind, it swings the other way).
        const glm::vec3 axle = game::predicted_point({0, 0, 0}, kWheelbase, c.steer_deg, c.distance);
        EXPECT_GT(axle.z * c.distance, 0.0f);
        EXPECT_GT(axle.x * c.steer_deg, 0.0f);
    }
}

}  // namespace
