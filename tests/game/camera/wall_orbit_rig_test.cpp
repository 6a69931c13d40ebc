/*
 * Checks the camera distance rules of wall_orbit_resolve and wall_orbit_zoom on plain
 * WallOrbitDistances values, with no engine or scene. Each test fills the three distances, calls
 * one of the functions with fixed limits and a 0.02 s step, and compares the fields it changed.
 */
#include "game/camera/wall_orbit_rig.h"

#include <gtest/gtest.h>

namespace {

using game::WallOrbitDistances;

constexpr float kMin = 0.6f, kMax = 20.0f, kOffset = 0.1f, kDamp = 5.0f, kDt = 0.02f;

TEST(WallOrbitRig, SnapsInFrontOfAWallAtOnceAndEasesBackOverSeveralFrames) {
    WallOrbitDistances d{5.0f, 5.0f, 5.0f};
    game::wall_orbit_resolve(d, 2.0f, kOffset, kDamp, kDt, kMin, kMax);
    EXPECT_FLOAT_EQ(d.correctedDistance, 1.9f);
    EXPECT_FLOAT_EQ(d.currentDistance, 1.9f);  // the same frame

    int frames = 0;
    float previous = d.currentDistance;
    // kDt * kDamp is 0.1, so a tenth of the gap closes each frame and 1.9 reaches 4.99 in about 55
    // frames. The cap of 1000 ends the loop if the distance stalls.
    while (d.currentDistance < 4.99f && frames < 1000) {
        game::wall_orbit_resolve(d, std::nullopt, kOffset, kDamp, kDt, kMin, kMax);
        ASSERT_GT(d.currentDistance, previous);  // every frame a little farther out
        previous = d.currentDistance;
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 1000);
    EXPECT_FLOAT_EQ(d.correctedDistance, 5.0f);
}

TEST(WallOrbitRig, AWallFartherThanTheCameraIsApproachedGently) {
    WallOrbitDistances d{1.0f, 5.0f, 5.0f};
    game::wall_orbit_resolve(d, 3.1f, kOffset, kDamp, kDt, kMin, kMax);
    // The target is 3.1 - 0.1 = 3.0; one frame covers a tenth of the 2.0 gap, giving 1.2.
    EXPECT_FLOAT_EQ(d.currentDistance, 1.0f + (3.0f - 1.0f) * kDt * kDamp);
}

TEST(WallOrbitRig, AWallRightAtThePivotKeepsTheMinimumDistance) {
    WallOrbitDistances d{5.0f, 5.0f, 5.0f};
    // 0.05 - 0.1 is below zero, so the lower limit decides.
    game::wall_orbit_resolve(d, 0.05f, kOffset, kDamp, kDt, kMin, kMax);
    EXPECT_FLOAT_EQ(d.currentDistance, kMin);
}

TEST(WallOrbitRig, ScrollZoomIsClampedToTheLimits) {
    struct Case {
        float scroll, expected;
    };
    // 0.1 * 0.02 * 40 * 5 * 5 is 2, so 5 becomes 3; the scrolls of 100 overshoot and stop at a
    // limit.
    const Case cases[] = {{0.0f, 5.0f}, {0.1f, 5.0f - 0.1f * kDt * 40 * 5 * 5}, {100.0f, kMin}, {-100.0f, kMax}};
    for (const Case& c : cases) {
        WallOrbitDistances d{5.0f, 5.0f, 5.0f};
        game::wall_orbit_zoom(d, c.scroll, kDt, 40, 5.0f, kMin, kMax);
        EXPECT_FLOAT_EQ(d.desiredDistance, c.expected) << "scroll " << c.scroll;
    }
}

}  // namespace
