/*
 * Checks planar mirror reflection in three stages: the reflection matrix alone, the component's
 * cameras and texture, and finally the drawn pixels. The Mirror tests have no real draw loop
 * behind them: they call on_will_render with a viewing camera and then read what the component
 * left in its members. The picture test adds the component to a drawn floor and compares one pixel
 * before and after. The s_InsideRendering flag is static and so shared by all mirrors, which is
 * why a test that sets it must clear it again.
 */
#include "game/settings/mirror_reflection.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/layers.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "settings_fixture.h"
#include "tests/engine/render/render_fixture.h"

namespace game::test {
namespace {

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

TEST(MirrorMaths, TheReflectionMatrixFixesThePlaneAndMirrorsAcrossIt) {
    struct Case {
        glm::vec3 point_on_plane, normal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, glm::normalize(glm::vec3(1, 1, 0))},
        {{-4, 0.5f, 7}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        // A plane is packed as its normal plus a distance term, so dot(normal, p) + w is 0 for
        // points on it. For normal (0, 0, -1) through (-4, 0.5, 7) the dot product is -7 and w is
        // 7.
        const glm::vec4 plane(c.normal, -glm::dot(c.normal, c.point_on_plane));
        glm::mat4 r(1.0f);
        MirrorReflection::CalculateReflectionMatrix(r, plane);
        // The cross product below needs an axis that is not parallel to the normal, or it would be
        // zero and normalising it would fail. The normal (0, 1, 0) therefore takes the x axis; the
        // other two cases take the y axis.
        const glm::vec3 along = glm::abs(c.normal.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 on = c.point_on_plane + glm::normalize(glm::cross(c.normal, along)) * 2.5f;
        EXPECT_LT(glm::length(apply(r, on) - on), 1e-5f);
        const glm::vec3 above = c.point_on_plane + c.normal * 1.5f;
        EXPECT_LT(glm::length(apply(r, above) - (c.point_on_plane - c.normal * 1.5f)), 1e-5f);
        EXPECT_NEAR(glm::determinant(r), -1.0f, 1e-5f);  // mirroring flips the winding
    }
}

class Mirror : public SettingsTest {
protected:
    // The floor keeps its default transform, so the mirror plane passes through the origin facing
    // up. The points at y = -1 and y = 1 in the clipping test depend on that.
    Mirror() {
        camera->transform().set_position({0, 2, -6});
        camera->transform().set_euler_angles({15, 0, 0});
        floor = eng.create_object("Floor");
        auto* r = floor->add_component<engine::MeshRenderer>();
        r->set_mesh("plane");
        r->material().reflective = true;
        mirror = floor->add_component<MirrorReflection>();
    }
    // Index i follows the order in which viewing cameras first rendered the mirror. An index
    // without an entry throws from at() instead of reading past the end.
    engine::Camera* reflection_camera(int i = 0) {
        return mirror->m_ReflectionCameras.at(static_cast<size_t>(i)).second.get();
    }
    engine::SceneObject* floor = nullptr;
    MirrorReflection* mirror = nullptr;
};

TEST_F(Mirror, TheReflectedViewMapsThePlaneOntoItselfAndClipsWhatIsBehindIt) {
    mirror->on_will_render(*camera);
    engine::Camera* refl = reflection_camera();
    ASSERT_NE(refl, nullptr);
    const glm::mat4 direct = camera->projection_matrix() * camera->world_to_camera_matrix();
    const glm::mat4 reflected = refl->projection_matrix() * refl->world_to_camera_matrix();
    auto clip = [](const glm::mat4& m, glm::vec3 p) { return m * glm::vec4(p, 1.0f); };

    // A point of the (offset) mirror plane lands on the same pixel in both views, on the near plane.
    const glm::vec3 on_plane(0.7f, mirror->m_ClipPlaneOffset, 3.0f);
    // Both results are still undivided clip coordinates; dividing by w gives the screen position,
    // where -1 in z is the near plane.
    const glm::vec4 a = clip(direct, on_plane), b = clip(reflected, on_plane);
    EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4f);
    EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4f);
    EXPECT_NEAR(b.z / b.w, -1.0f, 1e-3f);

    // Below the floor is behind the mirror: in front of the near plane in the reflected view,
    // so clipped. Above it is drawn (as its mirror image, below the floor on screen).
    const glm::vec4 behind = clip(reflected, {0, -1, 3});
    // A point is kept when z lies between -w and w. Comparing before the division keeps the test
    // meaningful whatever the size of w.
    EXPECT_LT(behind.z, -behind.w);
    const glm::vec4 above = clip(reflected, {0, 1, 3});
    EXPECT_GT(above.z, -above.w);
    EXPECT_LT(above.z, above.w);
    // Its image across the pushed plane (y = offset) is where the direct view sees it.
    const glm::vec4 seen = clip(direct, {0, 2 * mirror->m_ClipPlaneOffset - 1, 3});
    // Reflecting height h across y = d gives 2d - h. With an offset of 0.1, the point at y = 1 has
    // its image at y = -0.8, and the two views must place them on the same pixel.
    EXPECT_NEAR(above.x / above.w, seen.x / seen.w, 1e-4f);
    EXPECT_NEAR(above.y / above.w, seen.y / seen.w, 1e-4f);
}

TEST_F(Mirror, EachViewingCameraGetsItsOwnReflectionCameraSharingOneTexture) {
    engine::Camera* second = eng.create_object("Second")->add_component<engine::Camera>();
    mirror->on_will_render(*camera);
    mirror->on_will_render(*second);
    mirror->on_will_render(*camera);
    // Three renders but two entries: the third call reuses the camera made for the first viewer.
    ASSERT_EQ(mirror->m_ReflectionCameras.size(), 2u);
    EXPECT_NE(reflection_camera(0), reflection_camera(1));
    EXPECT_EQ(reflection_camera(0)->target_texture(), reflection_camera(1)->target_texture());
    EXPECT_FALSE(reflection_camera(0)->enabled());
    // The culling mask is narrowed rather than emptied: layer 4 is left out of the reflection
    // while layer 0 stays in.
    EXPECT_EQ(reflection_camera(0)->cullingMask & engine::layers::bit(4), 0u);
    EXPECT_NE(reflection_camera(0)->cullingMask & engine::layers::bit(0), 0u);
    // The floor's material must hold the very texture the reflection cameras draw into, or the
    // surface would show something else.
    EXPECT_EQ(floor->get_component<engine::MeshRenderer>()->material().get_texture("_ReflectionTex"),
              mirror->m_ReflectionTexture.get());
    const std::string name = reflection_camera(0)->object().name();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with this text.
    EXPECT_EQ(name.rfind("Mirror Refl Camera id", 0), 0u) << name;
    EXPECT_NE(name.find(" for "), std::string::npos) << name;
}

TEST_F(Mirror, ANewTextureSizeReplacesTheTextureOnTheNextRender) {
    mirror->on_will_render(*camera);
    engine::RenderTexture* first = mirror->m_ReflectionTexture.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 256);
    EXPECT_EQ(first->depth, 16);
    // Writing the field only records the wish. The next render sees that the size differs from
    // m_OldReflectionTextureSize and replaces the texture, so the first pointer is not used after
    // that.
    mirror->m_TextureSize = 128;
    EXPECT_EQ(mirror->m_ReflectionTexture.get(), first);  // not before it renders
    mirror->on_will_render(*camera);
    frames();
    engine::RenderTexture* second = mirror->m_ReflectionTexture.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 128);
    EXPECT_EQ(mirror->m_OldReflectionTextureSize, 128);
    // The existing reflection camera must be pointed at the new texture too, or it would go on
    // drawing into the replaced one.
    EXPECT_EQ(reflection_camera()->target_texture(), second);
}

TEST_F(Mirror, DisablingRemovesEveryHiddenCameraAndTheTexture) {
    engine::Camera* second = eng.create_object("Second")->add_component<engine::Camera>();
    mirror->on_will_render(*camera);
    mirror->on_will_render(*second);
    // Handles are used because they turn empty when their object goes away. Raw pointers could not
    // be checked after the frame that follows disabling.
    const engine::Handle<engine::Camera> a(reflection_camera(0)), b(reflection_camera(1));
    const engine::Handle<engine::RenderTexture> tex = mirror->m_ReflectionTexture;
    mirror->set_enabled(false);
    frames();
    EXPECT_TRUE(mirror->m_ReflectionCameras.empty());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(tex);
}

TEST_F(Mirror, WhileAReflectionRendersNoMirrorRendersAndPixelLightsComeBack) {
    renderer.set_pixel_light_count(5);
    // Raising the flag by hand imitates a reflection already in progress. The call must then
    // return before it creates a camera, which keeps mirrors that see each other from recursing.
    MirrorReflection::s_InsideRendering = true;
    mirror->on_will_render(*camera);
    EXPECT_TRUE(mirror->m_ReflectionCameras.empty());
    MirrorReflection::s_InsideRendering = false;
    mirror->on_will_render(*camera);
    EXPECT_EQ(mirror->m_ReflectionCameras.size(), 1u);
    // The second call really renders, so the light count, the flag and the culling direction must
    // all be back at their earlier values afterwards.
    EXPECT_EQ(renderer.pixel_light_count(), 5);
    EXPECT_FALSE(MirrorReflection::s_InsideRendering);
    EXPECT_FALSE(renderer.invert_culling);
}

// Pixels: a red car-sized box stands on a wet floor; the floor shows it upside down below it.
class MirrorPicture : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        register_game_types();
    }
};

TEST_F(MirrorPicture, TheWetFloorShowsTheCarMirrored) {
    engine::Camera* cam = camera({0, 2, -6}, {12, 0, 0});
    shape("box", {0, 1, 2}, engine::Color{1, 0, 0, 1}, true)->transform().set_local_scale({2, 1, 1});
    auto* floor = shape("plane", {0, 0, 0}, engine::Color{0.9f, 0.9f, 0.9f, 1}, true);
    floor->material().reflective = true;
    // Where the car's mirror image must show: its centre mirrored below the floor.
    const glm::vec3 s = cam->world_to_screen_point({0, -1, 2});
    // Screen points count y from the bottom while picture rows count from the top, hence the flip:
    // a y of 0 becomes row kHeight - 1.
    const int x = static_cast<int>(s.x), y = kHeight - 1 - static_cast<int>(s.y);

    draw();
    EXPECT_FALSE(render_test::is_red(at(x, y))) << "no mirror yet";
    floor->object().add_component<MirrorReflection>();
    draw();
    EXPECT_TRUE(render_test::is_red(at(x, y))) << at(x, y).r << "," << at(x, y).g << "," << at(x, y).b;
    // The box itself must still be visible above its image. Box and image share column x because
    // the camera sits at x = 0 and is not turned sideways.
    EXPECT_TRUE(render_test::is_red(at(x, kHeight - 1 - static_cast<int>(cam->world_to_screen_point({0, 1, 2}).y))));
    // The floor far to the side reflects only sky.
    EXPECT_FALSE(render_test::is_red(at(5, y)));
}

}  // namespace
}  // namespace game::test
