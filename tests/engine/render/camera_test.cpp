/*
 * Checks projection, picking and main camera selection by comparing a camera's results with values
 * worked out by hand or with a second route to the same answer. The camera tests share a fixture
 * that gets a fresh engine and renderer for each test, and its helper places the cameras they
 * measure. The last test builds its own pair instead, because it also registers the renderer as a
 * module and runs a frame to see that nothing is drawn and that settings are held in range or
 * refused.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace {

using engine::Camera;

// Camera maths needs no GL: a headless renderer gives the screen size.
struct CameraMath : ::testing::Test {
    Camera* make(glm::vec3 pos, glm::vec3 euler = {0, 0, 0}, const char* tag = nullptr) {
        engine::SceneObject* o = eng.create_object("Cam");
        o->transform().set_position(pos);
        o->transform().set_euler_angles(euler);
        // Without a tag the object keeps the one it was created with, which lets a test set a
        // tagged camera against an untagged one.
        if (tag) o->set_tag(tag);
        return o->add_component<Camera>();
    }
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    // The pixel values expected below follow from this size: the centre is 640, 360, so another
    // default size would break them.
    engine::Renderer headless{nullptr};  // 1280 x 720
};

// Screen x grows to the right, y grows upwards and z is the distance along the view axis, so a
// point 10 units ahead reads 640, 360, 10. One unit to the side must move it by more than 10
// pixels, a loose bound that checks the direction without fixing the field of view.
TEST_F(CameraMath, TheCameraLooksAlongItsForwardAxisWithXRightAndYUp) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 ahead, right, up;  // world directions expected on screen centre, right, top
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // pitched down
    };
    Camera* cam = make({0, 0, 0});
    for (const Case& c : cases) {
        cam->transform().set_euler_angles(c.euler);
        const glm::vec3 centre = cam->world_to_screen_point(c.ahead * 10.0f);
        EXPECT_NEAR(centre.x, 640.0f, 0.01f);
        EXPECT_NEAR(centre.y, 360.0f, 0.01f);
        EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
        EXPECT_GT(cam->world_to_screen_point(c.ahead * 10.0f + c.right).x, 650.0f);
        EXPECT_GT(cam->world_to_screen_point(c.ahead * 10.0f + c.up).y, 370.0f);
        EXPECT_LT(cam->world_to_screen_point(-c.ahead * 10.0f).z, 0.0f);  // behind reads negative
    }
}

TEST_F(CameraMath, ScreenPointsRaysAndWorldPointsAgree) {
    struct Case {
        bool orthographic;
        glm::vec4 rect;
    };
    // The second rect covers pixels 640 to 1280 across and 180 to 540 up, so a conversion that
    // forgets the viewport's offset or size fails there.
    const Case cases[] = {{false, {0, 0, 1, 1}}, {false, {0.5f, 0.25f, 0.5f, 0.5f}}, {true, {0, 0, 1, 1}}};
    Camera* cam = make({1, 2, -3}, {10, 30, 5});
    for (const Case& c : cases) {
        cam->orthographic = c.orthographic;
        cam->rect = c.rect;
        for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2, 3, 4), glm::vec3(-1, 1, 10)}) {
            const glm::vec3 s = cam->world_to_screen_point(p);
            // The depth in s.z picks the point along the line of sight; x and y alone would give
            // just a ray.
            const glm::vec3 back = cam->screen_to_world_point(s);
            EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f) << c.orthographic;
            const engine::Ray ray = cam->screen_point_to_ray({s.x, s.y});
            // For a unit direction the cross product's length is the distance from p to the ray,
            // and a positive dot product rules out a point behind the origin.
            const glm::vec3 to_p = p - ray.origin;
            // p lies on the ray, in front of its origin.
            EXPECT_NEAR(glm::length(glm::cross(to_p, ray.direction)), 0.0f, 1e-3f);
            EXPECT_GT(glm::dot(to_p, ray.direction), 0.0f);
        }
    }
    // A viewport on the right half puts the view's centre at three quarters of the screen.
    cam->orthographic = false;
    cam->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_NEAR(cam->world_to_screen_point(cam->transform().position() + cam->transform().forward()).x, 960.0f, 0.01f);
    EXPECT_NEAR(cam->aspect(), 640.0f / 720.0f, 1e-5f);
}

TEST_F(CameraMath, AnObliqueNearPlaneClipsExactlyAtThePlaneAndKeepsTheFraming) {
    Camera* cam = make({0, 1, -10});
    // A mirror floor at y = 0 seen from above: keep what lies above it.
    const glm::mat4 view = cam->world_to_camera_matrix();
    // The normal is a direction, so w = 0 keeps the camera's position out of it, while the point
    // on the floor needs w = 1. With the camera 1 above the floor, p.y is -1 and the plane's last
    // term comes out as 1: positive on the side that is kept.
    const glm::vec3 n = glm::normalize(glm::vec3(view * glm::vec4(0, 1, 0, 0)));
    const glm::vec3 p = glm::vec3(view * glm::vec4(0, 0, 0, 1));
    const glm::vec4 plane(n, -glm::dot(p, n));
    const glm::mat4 oblique = cam->calculate_oblique_matrix(plane);
    const glm::mat4 normal = cam->projection_matrix();

    // Dividing by w gives normalised device coordinates, where GL's near plane is z = -1 and its
    // far plane is z = 1.
    auto ndc = [&](const glm::mat4& proj, glm::vec3 world) {
        const glm::vec4 c = proj * view * glm::vec4(world, 1.0f);
        return glm::vec3(c) / c.w;
    };
    for (const glm::vec3 on_plane : {glm::vec3(0, 0, 5), glm::vec3(2, 0, 20), glm::vec3(-3, 0, 8)}) {
        EXPECT_NEAR(ndc(oblique, on_plane).z, -1.0f, 1e-3f);
        // x and y are untouched: the reflection lines up with the surface it lands on.
        EXPECT_NEAR(ndc(oblique, on_plane).x, ndc(normal, on_plane).x, 1e-5f);
        EXPECT_NEAR(ndc(oblique, on_plane).y, ndc(normal, on_plane).y, 1e-5f);
    }
    EXPECT_LT(ndc(oblique, {0, -0.5f, 10}).z, -1.0f);  // below the floor: clipped
    // Tilting the near plane also shifts the depth of other points, so this one is checked against
    // the far limit too.
    const float above = ndc(oblique, {0, 0.5f, 10}).z;
    EXPECT_GT(above, -1.0f);
    EXPECT_LT(above, 1.0f);
}

// A showroom camera framed for 16:9 keeps seeing as far to the sides on narrower screens
// (4:3, portrait) and is left alone on 16:9 and wider ones.
TEST_F(CameraMath, KeepWidthBelowAspectHoldsTheSideViewOnNarrowerScreens) {
    Camera* cam = make({0, 0, 0});
    cam->fieldOfView = 50.0f;
    cam->set_aspect(16.0f / 9.0f);
    // Both baselines are read before the width limit is set. Holding the x scale at 4:3 means
    // tan(v / 2) grows by 4/3, which opens the 50 degree view to about 63.7 degrees and lowers the
    // y scale.
    const float wide_x = cam->projection_matrix()[0][0];  // 1 / (aspect * tan(v / 2))
    const float wide_y = cam->projection_matrix()[1][1];
    cam->keepWidthBelowAspect = 16.0f / 9.0f;
    for (const float aspect : {4.0f / 3.0f, 9.0f / 16.0f, 0.2f}) {
        cam->set_aspect(aspect);
        EXPECT_NEAR(cam->projection_matrix()[0][0], wide_x, 1e-5f) << aspect;
        EXPECT_LT(cam->projection_matrix()[1][1], wide_y) << "sees more above and below at " << aspect;
    }
    for (const float aspect : {16.0f / 9.0f, 21.0f / 9.0f}) {
        cam->set_aspect(aspect);
        EXPECT_NEAR(cam->projection_matrix()[1][1], wide_y, 1e-6f) << "unchanged at " << aspect;
    }
}

TEST_F(CameraMath, MatrixOverridesWinUntilReset) {
    Camera* cam = make({0, 0, 0});
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -7));
    cam->set_world_to_camera_matrix(moved);
    EXPECT_EQ(cam->world_to_camera_matrix(), moved);
    // The view matrix moves the world by -7, so the eye, taken from its inverse, is at +7 although
    // the transform stays at the origin.
    EXPECT_NEAR(cam->eye_position().z, 7.0f, 1e-5f);
    cam->reset_world_to_camera_matrix();
    EXPECT_NEAR(cam->eye_position().z, 0.0f, 1e-5f);

    const glm::mat4 proj = glm::perspective(1.0f, 2.0f, 1.0f, 50.0f);
    cam->set_projection_matrix(proj);
    EXPECT_EQ(cam->projection_matrix(), proj);
    cam->reset_projection_matrix();
    EXPECT_NE(cam->projection_matrix(), proj);
}

TEST_F(CameraMath, TheMainCameraIsTheTaggedOneElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = make({0, 0, 0});
    // Made second on purpose: creation order alone would choose the other camera.
    Camera* tagged = make({0, 0, 0}, {0, 0, 0}, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->set_enabled(false);
    EXPECT_EQ(Camera::main(), first);
    // Enabled again first, so that the inactive object is the sole reason for the fallback that
    // follows.
    tagged->set_enabled(true);
    tagged->object().set_active(false);
    EXPECT_EQ(Camera::main(), first);
}

TEST(HeadlessRenderer, DrawsNothingAndKeepsSettingsWithinRange) {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::Renderer r(nullptr);
    eng.add_module(&r);
    eng.create_object("Cam")->add_component<Camera>();
    eng.run_frame();
    EXPECT_FALSE(r.has_gl());
    EXPECT_EQ(r.stats().cameras, 0);
    std::vector<uint8_t> px;
    int w, h;
    EXPECT_FALSE(r.read_pixels(px, w, h));

    struct Case {
        float scale, expect;
    };
    // NaN needs its own case, since its comparisons are false and an ordinary clamp would let it
    // through.
    for (const Case c : {Case{0.7f, 0.7f}, Case{0.01f, 0.1f}, Case{5.0f, 2.0f}, Case{NAN, 1.0f}}) {
        r.set_render_scale(c.scale);
        EXPECT_FLOAT_EQ(r.render_scale(), c.expect);
    }
    r.set_texture_limit(7);
    EXPECT_EQ(r.texture_limit(), 3);
    r.set_quality_level(99);
    EXPECT_EQ(r.quality_level(), static_cast<int>(engine::Renderer::quality_levels().size()) - 1);
    r.set_target_frame_rate(0);
    EXPECT_EQ(r.target_frame_rate(), -1);
    EXPECT_FALSE(r.set_resolution(0, 600, false));
    EXPECT_TRUE(r.set_resolution(800, 600, true));
    EXPECT_EQ(r.screen_size(), glm::ivec2(800, 600));
    EXPECT_TRUE(r.fullscreen());
    const auto sizes = r.resolutions();
    // An empty list would skip the loop below and pass unnoticed. Neighbours may tie, as the order
    // is by pixel count.
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i - 1].x * sizes[i - 1].y, sizes[i].x * sizes[i].y);
    // Being declared later, r is destroyed before eng, so the engine gives up its pointer while r
    // still exists.
    eng.remove_module(&r);
}

}  // namespace
