#include "game/camera/camera_angles.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraAngles, ClampAngleWrapsOnceByAFullTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {45.0f, 10.0f, 80.0f, 45.0f},      // inside
        {-370.0f, -40.0f, 80.0f, -10.0f},  // wrapped up into range
        {370.0f, -40.0f, 80.0f, 10.0f},    // wrapped down into range
        {-360.0f, -40.0f, 80.0f, -40.0f},  // exactly one turn is not wrapped, only clamped
        {800.0f, 10.0f, 80.0f, 80.0f},     // wrapped once to 440, still clamped
        {350.0f, 10.0f, 80.0f, 80.0f},     // no wrap below 360: a slight upward look clamps high
        {5.0f, 10.0f, 80.0f, 10.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(game::ClampAngle(c.angle, c.min, c.max), c.expected) << "angle " << c.angle;
    }
}

TEST(CameraAngles, LerpAngleTakesTheShorterArc) {
    EXPECT_FLOAT_EQ(game::lerp_angle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(game::lerp_angle(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(game::lerp_angle(0.0f, 90.0f, 2.0f), 90.0f);  // fraction clamped
}

}  // namespace
