/*
 * Checks several small camera components on a shared scene of a car at the origin and a camera at
 * (0, 2, -6). Input is scripted, frames are run, and the resulting field of view, position, scale
 * or log lines are compared. Zoom and pinch are driven past their limits on purpose, and one test
 * removes the target while the components are still running.
 */
#include "game/camera/orbit_zoom_cameras.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "game/camera/follow_markers.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

class SmallCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&in);
        target = eng.create_object("Car");
        cam_obj = eng.create_object("Cam");
        cam_obj->transform().set_position({0, 2, -6});
        cam = cam_obj->add_component<engine::Camera>();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.run_frame();
    }
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::ScriptedInput in;
    SceneObject* target = nullptr;
    SceneObject* cam_obj = nullptr;
    engine::Camera* cam = nullptr;
};

// Each frame subtracts scroll times sensitivity from the field of view: 60 - 0.5 * 20 = 50. The
// ten-frame cases would run far past the limits and must stop at 20 and 80. The view is reset to
// 60 for each case so that they stay independent.
TEST_F(SmallCameraTest, TheScrollWheelZoomStaysWithinItsLimits) {
    auto* zoom = cam_obj->add_component<game::CameraZoom>();
    zoom->zoomMin = 20;
    zoom->zoomMax = 80;
    zoom->sensitivity = 20;
    struct Case {
        float scroll;
        int frames;
        float fov;
    };
    const Case cases[] = {{0.5f, 1, 50}, {-0.5f, 1, 70}, {1.0f, 10, 20}, {-1.0f, 10, 80}};
    for (const Case& c : cases) {
        cam->fieldOfView = 60;
        in.set_axis("Mouse ScrollWheel", c.scroll);
        run(c.frames);
        EXPECT_FLOAT_EQ(cam->fieldOfView, c.fov) << "scroll " << c.scroll << " for " << c.frames << " frames";
    }
}

TEST_F(SmallCameraTest, OneFingerOrbitsTheTargetAndTwoFingersPinchTheViewButNeverToZeroOrAHalfTurn) {
    auto* orbit = cam_obj->add_component<game::CameraTargetOrientationScript>();
    orbit->target = engine::ObjectRef(target);
    eng.run_frame();
    // Measured after the first frame, once the component has started. The target is at the origin,
    // so the length of the position is the orbit radius.
    const float radius = glm::length(cam_obj->transform().position());
    in.set_touches({engine::Touch{0, {400, 300}, {30, 0}, engine::TouchPhase::Moved}});
    run(60);
    const glm::vec3 p = cam_obj->transform().position();
    EXPECT_GT(std::abs(p.x), 1.0f) << "went round";
    EXPECT_NEAR(glm::length(p), radius, 0.05f);
    // For a target at the origin, -p is the direction from camera to car. A dot product of 1 with
    // the forward vector means the camera looks straight at it.
    EXPECT_NEAR(glm::dot(cam_obj->transform().forward(), glm::normalize(-p)), 1.0f, 1e-3f) << "looks at the car";

    struct Pinch {
        float spread_change;  // pixels per frame; negative brings the fingers together
        float bound;
    };
    // A perspective view breaks down at 0 and at 180 degrees, so the bounds stop just short of
    // both. Closing the fingers widens the view and spreading them narrows it.
    for (const Pinch c : {Pinch{-100, 179.9f}, Pinch{100, 0.1f}}) {
        cam->fieldOfView = 60;
        // The fingers were 200 pixels apart before the move, at x = 500 and 300. A change of -100
        // puts the first at 400 with a matching delta, so the gap shrinks to 100. The same touches
        // stay set for all 20 frames, which is enough to reach the bound.
        in.set_touches({engine::Touch{0, {500 + c.spread_change, 300}, {c.spread_change, 0}, engine::TouchPhase::Moved},
                        engine::Touch{1, {300, 300}, {0, 0}, engine::TouchPhase::Stationary}});
        run(20);
        EXPECT_FLOAT_EQ(cam->fieldOfView, c.bound) << "spread change " << c.spread_change;
    }
}

TEST_F(SmallCameraTest, CamerasWhoseTargetDisappearsKeepRunningAndOnlyTheFollowerSaysSo) {
    auto* follower = cam_obj->add_component<game::CameraController>();
    follower->targetObject = engine::ObjectRef(target);
    eng.create_object("Chase")->add_component<game::zzz>()->target = engine::ObjectRef(target);
    eng.create_object("Turret")->add_component<game::asd>();
    target->set_tag("Player");
    auto* marker = eng.create_object("Marker")->add_component<game::asdc::FollowPlayer>();
    marker->player = engine::ObjectRef(target);
    auto* orbit = eng.create_object("Orbit")->add_component<game::CameraTargetOrientationScript>();
    orbit->target = engine::ObjectRef(target);
    // Lets the components run with a live target first, so that its loss is met in mid-run and not
    // at start-up.
    run(5);
    target->destroy();
    eng.run_frame();  // gone at the end of this frame
    // Capture begins only after the frame in which the target goes away, so the count covers just
    // the three frames that follow. Three lines mean one per frame from the follower; a message
    // from any of the other components would break the count.
    engine::log::Capture log;
    log.silence(true);
    run(3);
    ASSERT_EQ(log.lines().size(), 3u);
    for (const std::string& line : log.lines()) {
        EXPECT_NE(line.find("Target Object is not assigned. Please assign a target object in the inspector."),
                  std::string::npos);
    }
}

TEST_F(SmallCameraTest, TheMarkerSitsOnThePlayerWithItsScaleKeptBetweenOneAndFifteen) {
    target->transform().set_position({3, 0, 4});
    auto* marker = eng.create_object("Marker")->add_component<game::asdc::FollowPlayer>();
    marker->player = engine::ObjectRef(target);
    // The scale is set anew for each case because the marker writes the limited value back to its
    // transform. 0.5 is raised to 1, 20 is cut to 15, and 1 and 7 pass unchanged.
    for (const auto& [scale, kept] : {std::pair{7.0f, 7.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {20.0f, 15.0f}}) {
        marker->transform().set_local_scale(glm::vec3(scale));
        eng.run_frame();
        EXPECT_FLOAT_EQ(marker->transform().local_scale().x, kept) << "scale " << scale;
    }
    EXPECT_EQ(marker->transform().position(), glm::vec3(3, 0, 4));
}

}  // namespace
