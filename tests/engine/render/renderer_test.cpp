#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <stb_image.h>

#include "engine/core/color.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/render/render_texture.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using engine::Camera;
using engine::Color;

class Renderer : public RenderFixture {};

TEST_F(Renderer, ALitRedBoxIsRedAtTheCentreAndTheWorldIsTheRightWayRound) {
    camera({0, 0, -5});
    sun();
    shape("box", {0, 0, 0}, Color{1, 0, 0, 1});
    // Markers: +X must show on the right, +Y at the top.
    shape("box", {2.2f, 0, 0}, Color{0, 1, 0, 1}, true);
    shape("box", {0, 1.6f, 0}, Color{0, 0, 1, 1}, true);
    draw();

    EXPECT_TRUE(is_red(centre())) << centre().r << "," << centre().g << "," << centre().b;
    const int right_x = kWidth / 2 + static_cast<int>(2.2f / (2 * 5 * std::tan(glm::radians(30.0f))) * kHeight);
    EXPECT_TRUE(is_green(at(right_x, kHeight / 2)));
    EXPECT_TRUE(is_blue(
        at(kWidth / 2, kHeight / 2 - static_cast<int>(1.6f / (2 * 5 * std::tan(glm::radians(30.0f))) * kHeight))));
    // The corner is sky: neither a box colour nor the black of an undrawn screen.
    const Pixel sky = at(2, 2);
    EXPECT_FALSE(is_red(sky) || is_green(sky) || is_blue(sky));
    EXPECT_GT(sky.r + sky.g + sky.b, 150);
    // One box lit, two unlit: the unlit pair is one instanced draw.
    EXPECT_EQ(renderer->stats().instances, 3);
    EXPECT_EQ(renderer->stats().draw_calls, 2);
}

TEST_F(Renderer, EmissionAndIntensityDecideWhatAnUnlitMarkingShows) {
    struct Case {
        Color color, emission;
        float intensity;
        bool green;
    };
    const Case cases[] = {
        {Color::black(), Color{0, 1, 0, 1}, 1.0f, true},   // "_EmissionColor" set to green
        {Color::black(), Color{0, 1, 0, 1}, 0.0f, false},  // "_Intensity" 0 puts the glow out
        {Color{0, 1, 0, 1}, Color::black(), 1.0f, true},   // "_Color" set to green
    };
    camera({0, 0, -3});
    auto* marking = shape("plane", {0, 0, 0}, Color::black(), true);
    marking->transform().set_euler_angles({-90, 0, 0});  // facing the camera
    for (const Case& c : cases) {
        marking->material().set_color("_Color", c.color);
        marking->material().set_color("_EmissionColor", c.emission);
        marking->material().set_float("_Intensity", c.intensity);
        draw();
        EXPECT_EQ(is_green(centre()), c.green) << "intensity " << c.intensity;
    }
}

TEST_F(Renderer, ARenderTextureHoldsWhatItsCameraSaw) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true);
    shape("box", {0, 0, 100}, Color{0, 1, 0, 1}, true);

    engine::SceneObject* holder = eng.create_object("Monitor");
    auto* tex = holder->add_component<engine::RenderTexture>();
    tex->set_size(32, 16);
    Camera* far_cam = camera({0, 0, 95}, {0, 0, 0}, "FarCamera");
    far_cam->set_target_texture(tex);
    far_cam->clearFlags = Camera::kClearSolidColor;
    far_cam->backgroundColor = Color{0, 0, 1, 1};
    draw();

    EXPECT_TRUE(is_red(centre()));  // the screen still shows the main camera
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(tex->read_pixels(rgba));
    ASSERT_EQ(rgba.size(), 32u * 16u * 4u);
    auto tex_at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 32 + x) * 4;
        return Pixel{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    EXPECT_TRUE(is_green(tex_at(16, 8)));
    EXPECT_TRUE(is_blue(tex_at(0, 0)));  // its own clear colour around the box

    // A texture whose camera is gone keeps its picture; a destroyed texture leaves the camera
    // drawing nowhere rather than onto the screen.
    holder->destroy();
    eng.run_frame();
    EXPECT_EQ(far_cam->target_texture(), nullptr);
}

TEST_F(Renderer, TheCullingMaskHidesLayersTheCameraDoesNotDraw) {
    struct Case {
        uint32_t mask;
        bool visible;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, true},
        {~engine::layers::bit(8), false},
        {engine::layers::bit(8), true},
        {engine::layers::bit(0), false},
    };
    Camera* cam = camera({0, 0, -5});
    auto* box = shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true);
    box->object().set_layer(8);
    for (const Case& c : cases) {
        cam->cullingMask = c.mask;
        draw();
        EXPECT_EQ(is_red(centre()), c.visible) << std::hex << c.mask;
    }
}

TEST_F(Renderer, ViewportsSplitTheScreenAndHigherDepthDrawsLast) {
    struct Case {
        float right_depth;
        bool right_shows_blue;  // drawn after the full-screen camera, so on top
    };
    const Case cases[] = {{1.0f, true}, {-1.0f, false}};
    Camera* full = camera({0, 0, -5});
    full->clearFlags = Camera::kClearSolidColor;
    full->backgroundColor = Color{1, 0, 0, 1};
    Camera* right = camera({0, 0, -5});
    right->clearFlags = Camera::kClearSolidColor;
    right->backgroundColor = Color{0, 0, 1, 1};
    right->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    for (const Case& c : cases) {
        right->depth = c.right_depth;
        draw();
        EXPECT_TRUE(is_red(at(kWidth / 4, kHeight / 2)));
        EXPECT_EQ(is_blue(at(3 * kWidth / 4, kHeight / 2)), c.right_shows_blue) << c.right_depth;
    }
}

// Stands in for a mirror: counts the cameras it is drawn for and renders a second camera into a
// texture from inside the handler, guarded against drawing itself again.
class WillRenderProbe : public engine::Component {
public:
    std::vector<Camera*> seen;
    Camera* inner = nullptr;
    bool inside = false;
    void on_will_render(Camera& cam) override {
        seen.push_back(&cam);
        EXPECT_EQ(Camera::current(), &cam);
        if (!inner || inside) return;
        inside = true;
        inner->render();
        inside = false;
        EXPECT_EQ(Camera::current(), &cam);  // restored after the nested render
    }
};

TEST_F(Renderer, WillRenderRunsPerCameraThatSeesTheObjectAndMayRenderAnotherCamera) {
    Camera* a = camera({0, 0, -5}, {0, 0, 0}, "A");
    Camera* b = camera({0, 0, -5}, {0, 0, 0}, "B");
    Camera* blind = camera({0, 0, -5}, {0, 0, 0}, "Blind");
    blind->cullingMask = 0;
    blind->depth = -1;                                         // its sky must not cover what A and B drew
    camera({0, 0, -5}, {0, 180, 0}, "LooksAway")->depth = -1;  // drawn first, so it does not cover A
    auto* box = shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true);
    auto* probe = box->object().add_component<WillRenderProbe>();

    auto* tex = eng.create_object("Reflection")->add_component<engine::RenderTexture>();
    tex->set_size(16, 16);
    Camera* reflection = camera({0, 0, -5}, {0, 0, 0}, "ReflectionCamera");
    reflection->set_enabled(false);  // draws only when told
    reflection->set_target_texture(tex);
    probe->inner = reflection;

    draw();
    // A, B and the nested reflection render: the blind camera and the one looking away never
    // see the box, and the disabled camera is not drawn by itself.
    EXPECT_EQ(probe->seen, (std::vector<Camera*>{a, reflection, b, reflection}));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(tex->read_pixels(rgba));
    constexpr std::size_t kMiddle = std::size_t{8 * 16 + 8} * 4;  // pixel (8, 8) of the 16 x 16 target
    EXPECT_TRUE(is_red(Pixel{rgba[kMiddle], rgba[kMiddle + 1], rgba[kMiddle + 2], 255}));
    EXPECT_TRUE(is_red(centre()));
    EXPECT_EQ(Camera::current(), nullptr);
}

TEST_F(Renderer, InvertedCullingShowsTheBackOfAOneSidedQuad) {
    struct Case {
        float yaw;
        bool invert;
        bool visible;
    };
    const Case cases[] = {
        {0, false, true},  // in front of the quad's face
        {0, true, false},
        {180, false, false},  // behind it
        {180, true, true},
    };
    camera({0, 0, 0});
    auto* cam = Camera::main();
    shape("quad", {0, 0, 0}, Color{1, 0, 0, 1}, true)->transform().set_local_scale({4, 4, 1});
    for (const Case& c : cases) {
        cam->transform().set_euler_angles({0, c.yaw, 0});
        cam->transform().set_position(c.yaw == 0 ? glm::vec3(0, 0, -3) : glm::vec3(0, 0, 3));
        renderer->invert_culling = c.invert;
        draw();
        EXPECT_EQ(is_red(centre()), c.visible) << "yaw " << c.yaw << " invert " << c.invert;
    }
}

TEST_F(Renderer, SeeThroughMaterialsBlendOverWhatIsBehind) {
    camera({0, 0, -5});
    shape("box", {0, 0, 2}, Color{0, 0, 1, 1}, true)->transform().set_local_scale({3, 3, 1});
    shape("box", {0, 0, 0}, Color{1, 0, 0, 0.5f}, true);
    draw();
    const Pixel p = centre();
    EXPECT_GT(p.r, 120);
    EXPECT_GT(p.b, 120);
}

TEST_F(Renderer, ALowerRenderScaleStillFillsTheScreen) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true)->transform().set_local_scale({20, 20, 1});
    renderer->set_render_scale(0.5f);
    draw();
    EXPECT_TRUE(is_red(centre()));
    EXPECT_TRUE(is_red(at(1, 1)));
    EXPECT_TRUE(is_red(at(kWidth - 2, kHeight - 2)));
}

TEST_F(Renderer, AScreenshotIsWrittenAtTheEndOfItsFrameTopRowFirst) {
    camera({0, 0, -5});
    shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true);
    shape("box", {0, 1.6f, 0}, Color{0, 0, 1, 1}, true);
    const std::string file = ::testing::TempDir() + "render_shot_" + std::to_string(::getpid()) + ".png";
    std::filesystem::remove(file);
    renderer->request_screenshot(2, file);
    eng.run_frame();
    EXPECT_FALSE(std::filesystem::exists(file));
    eng.run_frame();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(renderer->pending_screenshots(), 0u);

    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    auto px = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return Pixel{img[i], img[i + 1], img[i + 2], img[i + 3]};
    };
    EXPECT_TRUE(is_red(px(w / 2, h / 2)));
    EXPECT_TRUE(is_blue(px(w / 2, h / 2 - 25)));  // above the red box in the picture too
    stbi_image_free(img);
    std::filesystem::remove(file);
}

TEST_F(Renderer, AScreenshotThatCannotBeWrittenIsLoggedAndDropped) {
    camera({0, 0, -5});
    engine::log::Capture capture;
    capture.silence(true);
    renderer->request_screenshot(1, "/nonexistent-dir/shot.png");
    eng.run_frame();
    EXPECT_TRUE(capture.contains("cannot write screenshot /nonexistent-dir/shot.png"));
    EXPECT_EQ(renderer->pending_screenshots(), 0u);
}

// A copy of the procedural box as a custom mesh: what merged meshes and skid ribbons hand in.
std::shared_ptr<const engine::MeshData> custom_box() {
    return std::make_shared<engine::MeshData>(engine::procedural_mesh(engine::MeshKind::Box));
}

TEST_F(Renderer, ManyNewCustomMeshesInOneFrameAllDraw) {
    camera({0, 0, -8});
    for (int i = 0; i < 9; ++i) {
        engine::MeshRenderer* r = shape("box", {-2.0f + 0.5f * static_cast<float>(i), 0, 0}, Color{1, 0, 0, 1}, true);
        r->set_custom_mesh(custom_box());
    }
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 9);
    EXPECT_TRUE(is_red(centre()));
}

}  // namespace
}  // namespace render_test
