/*
 * Tests the touch-orbit maths directly, without an engine or a scene. One function turns touches
 * and scroll into changes of yaw, pitch and distance in a fields struct, and the other turns those
 * fields into a camera pose. The fields carry state from call to call, so several tests depend on
 * the order of their steps.
 */
#include "game/camera/touch_orbit_rig.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"

namespace {

using engine::Touch;
using engine::TouchPhase;
using game::TouchOrbitFields;
using game::TouchOrbitInput;

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TouchOrbitRig, CameraSpeedOneOrMoreSitsOnTheWantedPositionAndZeroOnlyTurns) {
    struct Case {
        int cameraSpeed;
        bool lands_on_wanted;
    };
    // A speed of 5 must land on the wanted point without overshooting it, and a negative speed
    // must not push the camera away from it.
    const Case cases[] = {{5, true}, {1, true}, {0, false}, {-3, false}};
    const glm::vec3 target(10.0f, 0.0f, -4.0f);
    const glm::vec3 camera(-50.0f, 20.0f, 7.0f);
    for (const Case& c : cases) {
        TouchOrbitFields f;
        f.cameraSpeed = c.cameraSpeed;
        f.x = 30.0f;
        f.y = 20.0f;
        f.yOffset = 0.5f;
        const game::TouchOrbitPose p = game::touch_orbit_pose(f, target, camera);
        // Here f.y is the pitch and f.x the yaw, so they swap places in the Euler angles. The -1.5
        // is the default distance behind the target.
        const glm::quat rot = engine::euler_to_quat({20.0f, 30.0f, 0.0f});
        const glm::vec3 wanted = target + glm::vec3(0, 0.5f, 0) + rot * glm::vec3(0, 0, -1.5f);
        expect_near(p.wanted, wanted);
        // A quaternion and its negative describe the same rotation, hence the absolute value of
        // the dot product below.
        expect_near(p.position, c.lands_on_wanted ? wanted : camera);
        // Whatever the speed, the camera turns to the orbit's rotation at once.
        EXPECT_NEAR(std::abs(glm::dot(p.rotation, rot)), 1.0f, 1e-5f) << "speed " << c.cameraSpeed;
    }
}

TEST(TouchOrbitRig, PinchBeyondTheLimitIsPulledBackOnlyOnTheNextStep) {
    TouchOrbitFields f;
    f.pinchSpeed = 10.0f;
    // The previous finger gap. The new gap of 200 is larger, so the step counts as spreading.
    f.lastDist = 100.0f;
    TouchOrbitInput spread;
    spread.touch_count = 2;
    spread.touch0 = Touch{0, {0, 0}, {-3, 0}, TouchPhase::Moved};
    spread.touch1 = Touch{1, {200, 0}, {3, 0}, TouchPhase::Moved};

    game::touch_orbit_steer(f, spread);
    EXPECT_FLOAT_EQ(f.curDist, 200.0f);
    EXPECT_FLOAT_EQ(f.lastDist, 200.0f);
    EXPECT_FLOAT_EQ(f.distance, 1.5f + 6.0f);  // spread: farther, past maxDistance

    game::touch_orbit_steer(f, TouchOrbitInput{});
    EXPECT_FLOAT_EQ(f.distance, 1.5f);

    // Bringing the fingers together moves in, and stays below the limit until the next step.
    TouchOrbitInput pinch = spread;
    // The gap falls from 200 to 50, yet the step is 6.0 again, as the finger deltas are unchanged:
    // the gap decides only the direction. This relies on the empty step above leaving lastDist
    // alone. The distance is briefly -4.5, until the next step lifts it to 0.5.
    pinch.touch1.position = {50, 0};
    game::touch_orbit_steer(f, pinch);
    EXPECT_FLOAT_EQ(f.distance, 1.5f - 6.0f);
    game::touch_orbit_steer(f, TouchOrbitInput{});
    EXPECT_FLOAT_EQ(f.distance, 0.5f);
}

TEST(TouchOrbitRig, OneFingerDragTurnsYawFreelyAndPitchWithinLimits) {
    TouchOrbitFields f;
    f.x = 350.0f;
    f.y = 40.0f;
    TouchOrbitInput drag;
    drag.touch_count = 1;
    // Dragging by -100 raises the pitch by 150, so 40 would become 190 and stops at 80.
    drag.touch0 = Touch{0, {10, 10}, {20, -100}, TouchPhase::Moved};
    game::touch_orbit_steer(f, drag);
    EXPECT_FLOAT_EQ(f.x, 350.0f + 20 * 175 * 0.02f);  // 420: yaw is never wrapped
    EXPECT_FLOAT_EQ(f.y, 80.0f);                      // 40 + 150 clamped
    EXPECT_EQ(f.touch.delta_position, drag.touch0.delta_position);

    // A finger resting on the screen does not turn the camera.
    const float x = f.x;
    drag.touch0.phase = TouchPhase::Stationary;
    game::touch_orbit_steer(f, drag);
    EXPECT_FLOAT_EQ(f.x, x);
}

TEST(TouchOrbitRig, PitchFromBelowAFullTurnIsWrappedThenClamped) {
    TouchOrbitFields f;
    // With the lower limit at -40, the wrapped value -370 + 360 = -10 is in range and comes
    // through unchanged. No finger is down, so the limit is applied even without input.
    f.yMinLimit = -40;
    f.y = -370.0f;
    game::touch_orbit_steer(f, TouchOrbitInput{});
    EXPECT_FLOAT_EQ(f.y, -10.0f);
}

TEST(TouchOrbitRig, ScrollZoomsInProportionToDistance) {
    TouchOrbitFields f;
    f.distance = 1.0f;
    TouchOrbitInput in;
    // The step is scroll times distance, -0.25 * 1.0. The result of 0.75 lies between the limits
    // of 0.5 and 1.5, so clamping plays no part.
    in.scroll = -0.25f;
    game::touch_orbit_steer(f, in);
    EXPECT_FLOAT_EQ(f.distance, 0.75f);
}

}  // namespace
