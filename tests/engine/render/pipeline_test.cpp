// Renderer configurations: shadows, multisampling and the colour-grading pass, and the quality
// levels that choose among them.
#include <gtest/gtest.h>

#include "engine/kit/color_grading.h"
#include "engine/render/frame_target.h"
#include "engine/render/render_pipeline.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using engine::Camera;
using engine::Color;
using engine::PipelineConfig;

// All rows run on one renderer in order, so each starts from the state the previous one left.
TEST(RenderQuality, EveryLevelDrawsItsOwnConfigurationAndOnlyExpensiveChangesTouchAntiAliasing) {
    engine::Renderer r(nullptr);
    struct Case {
        int level;
        bool expensive;
        bool shadows;
        int shadow_resolution;
        int msaa;  // expected after the call; the previous call left 4 or 0 samples
        int lights;
    };
    // Level 0 appears twice: with expensive changes it gives 0 samples, without them it keeps the
    // 4 from level 5 while shadows, resolution and lights still drop. The last row therefore has
    // to follow level 5.
    const Case cases[] = {
        {0, true, false, 256, 0, 1},  {1, true, false, 512, 0, 2}, {2, true, true, 512, 2, 5},
        {3, true, true, 1024, 2, 6},  {4, true, true, 1024, 4, 6}, {5, true, true, 2048, 4, 7},
        {0, false, false, 256, 4, 1},  // the 4 samples of level 5 stay without expensive changes
    };
    for (const Case& c : cases) {
        r.set_quality_level(c.level, c.expensive);
        EXPECT_EQ(r.quality_level(), c.level);
        EXPECT_EQ(r.pipeline().shadows, c.shadows) << "level " << c.level;
        EXPECT_EQ(r.pipeline().shadow_resolution, c.shadow_resolution) << "level " << c.level;
        EXPECT_EQ(r.anti_aliasing(), c.msaa) << "level " << c.level << " expensive " << c.expensive;
        EXPECT_EQ(r.pixel_light_count(), c.lights) << "level " << c.level;
    }
    // No two levels draw alike: each one up costs more in shadows, samples or lights.
    for (int level = 1; level < static_cast<int>(engine::Renderer::quality_levels().size()); ++level) {
        const auto& q = engine::Renderer::quality_levels();
        // A level's configuration starts from the tier of its band and is then adjusted for the
        // level, so two levels may share a band and still differ.
        const PipelineConfig lo = engine::Renderer::level_config(level - 1, PipelineConfig::tier(q[level - 1].band));
        const PipelineConfig hi = engine::Renderer::level_config(level, PipelineConfig::tier(q[level].band));
        // One value has to rise and none of the three numbers may fall. In the table above, level
        // 4 passes against level 3 on samples alone, 4 against 2, with equal resolution and
        // lights.
        const bool more = hi.shadows > lo.shadows || hi.shadow_resolution > lo.shadow_resolution ||
                          hi.msaa_samples > lo.msaa_samples || hi.pixel_light_count > lo.pixel_light_count;
        const bool less = hi.shadow_resolution < lo.shadow_resolution || hi.msaa_samples < lo.msaa_samples ||
                          hi.pixel_light_count < lo.pixel_light_count;
        EXPECT_TRUE(more && !less) << "level " << level << " against " << level - 1;
    }
    engine::RenderPipelineAsset asset;
    asset.shadows = false;
    asset.msaaSamples = 16;
    asset.pixelLightCount = 3;
    r.set_pipeline(asset.config());
    EXPECT_FALSE(r.pipeline().shadows);
    // The asset asks for 16 samples and gets 8, the upper limit applied on the way in.
    EXPECT_EQ(r.anti_aliasing(), 8);
    EXPECT_EQ(r.pixel_light_count(), 3);
}

TEST(RenderQuality, TheGradingCurveWarmsAndStrengthensColours) {
    engine::ColorGrade g;
    EXPECT_EQ(engine::apply_color_grade(g, {0.3f, 0.5f, 0.7f}), glm::vec3(0.3f, 0.5f, 0.7f));  // off
    g.on = true;
    // Switching grading on with default settings must leave colours exactly as they were; only the
    // look filled in below may change them.
    EXPECT_EQ(engine::apply_color_grade(g, {0.3f, 0.5f, 0.7f}), glm::vec3(0.3f, 0.5f, 0.7f));  // neutral
    engine::kit::ColorGrading look;
    look.grade(g);
    const glm::vec3 grey = engine::apply_color_grade(g, {0.5f, 0.5f, 0.5f});
    EXPECT_GT(grey.r, grey.b + 0.05f);  // warmer
    const glm::vec3 dark = engine::apply_color_grade(g, {0.2f, 0.2f, 0.2f});
    EXPECT_LT(dark.g, 0.2f);  // more contrast: dark goes darker
}

// Starts each test from tier 1 without multisampling, so a test sees only the effects it turns on
// itself.
class Pipeline : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The base set-up may return without having made a renderer, and that does not end this
        // function, so the pointer is checked before use.
        if (!renderer) return;
        renderer->set_pipeline(PipelineConfig::tier(1));
        // Must follow set_pipeline(), because a configuration brings its own sample count and
        // would overwrite this one.
        renderer->set_anti_aliasing(0);
    }
};

TEST_F(Pipeline, TheSunCastsAShadowOnlyWhereTheConfigurationDrawsShadows) {
    // Looks straight down from 10 m, so the floor on both sides of the box is in view.
    Camera* cam = camera({0, 10, 0}, {90, 0, 0});
    auto* floor = shape("plane", {0, 0, 0}, Color{0.8f, 0.8f, 0.8f, 1});
    floor->transform().set_local_scale({3, 1, 3});
    shape("box", {0, 2, 0}, Color{0.8f, 0.8f, 0.8f, 1});
    // At 60 degrees a point at height h throws its shadow h / tan 60, about 0.58 h, along Z. The
    // box's lower near edge (y 1.5, z -0.5) lands at about 0.37 and its upper far edge (y 2.5, z
    // 0.5) at about 1.94.
    sun()->transform().set_euler_angles({60, 0, 0});  // down and along +Z: the shadow falls at z 0.4..1.9
    // Sums the three channels, 0 to 765, of the pixel showing a world point. It reads the last
    // drawn picture, so draw() must come first.
    auto brightness = [&](glm::vec3 world) {
        const glm::vec3 s = cam->world_to_screen_point(world);
        // Screen points count y upwards while pixel rows are read from the top, hence the flip.
        const Pixel p = at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
        return p.r + p.g + p.b;
    };
    struct Case {
        int tier;
        bool shadowed;
    };
    // The tier without shadows comes last, so a shadow or caster count left over from the earlier
    // frames would be caught.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{0, false}}) {
        renderer->set_pipeline(PipelineConfig::tier(c.tier));
        draw();
        // z 1.4 lies inside the shadow and clear of the box, whose top hides the floor only to
        // about z 0.67 from this camera. z -2.5 is on the other side, in full light.
        const int in_shadow = brightness({0, 0, 1.4f}), lit = brightness({0, 0, -2.5f});
        if (c.shadowed) {
            EXPECT_LT(in_shadow, lit - 150) << "tier " << c.tier;
            EXPECT_GT(renderer->stats().shadow_casters, 0);
        } else {
            EXPECT_GT(in_shadow, lit - 80) << "tier " << c.tier;  // only the highlight differs
            EXPECT_EQ(renderer->stats().shadow_casters, 0);
        }
    }
    // A sun that casts no shadows leaves the floor lit in every configuration.
    renderer->set_pipeline(PipelineConfig::tier(2));
    // Tier 2 drew a shadow in the loop above, so only this flag on the lights can account for its
    // absence now.
    for (engine::Light* l : engine::Light::all()) l->shadows = false;
    draw();
    EXPECT_GT(brightness({0, 0, 1.4f}), brightness({0, 0, -2.5f}) - 80);
}

TEST_F(Pipeline, MultisamplingSoftensEdgesThroughAnOffscreenBuffer) {
    Camera* cam = camera({0, 0, -5});
    cam->clearFlags = Camera::kClearSolidColor;
    cam->backgroundColor = Color::black();
    // Pure red on black leaves a red value of 255 or 0 unless samples are blended. The 30 degree
    // tilt gives slanted edges that cut through many pixels.
    shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true)->transform().set_euler_angles({0, 0, 30});
    auto partial_pixels = [&] {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int r = at(x, y).r;
                // With 4 samples an edge pixel covered by one, two or three of them averages to
                // about 64, 128 or 191, all inside this range, while full and empty pixels stay
                // outside it.
                if (r > 40 && r < 215) ++n;
            }
        }
        return n;
    };
    struct Case {
        int samples;
        bool soft;
    };
    // Going back to 0 after 4 checks that multisampling can also be switched off again on a live
    // renderer.
    for (const Case c : {Case{0, false}, Case{4, true}, Case{0, false}}) {
        renderer->set_anti_aliasing(c.samples);
        draw();
        EXPECT_EQ(renderer->stats().msaa_samples > 1, c.soft);
        if (c.soft) {
            EXPECT_GT(partial_pixels(), 40) << c.samples;
        } else {
            EXPECT_LT(partial_pixels(), 5) << c.samples;
        }
        // The middle of the box must stay red in each mode, which shows that the multisampled
        // picture really reaches the pixels being read.
        EXPECT_TRUE(is_red(centre()));
    }
}

TEST_F(Pipeline, ColourGradingOnTheMainCameraChangesThePictureUntilSwitchedOff) {
    Camera* cam = camera({0, 0, -5});
    cam->object().set_tag("MainCamera");
    // Scaled up to cover the middle of the view, so the centre pixel is a flat grey well away from
    // any edge.
    shape("box", {0, 0, 0}, Color{0.5f, 0.5f, 0.5f, 1}, true)->transform().set_local_scale({10, 10, 1});
    draw();
    const Pixel plain = centre();
    auto* grading = cam->object().add_component<engine::kit::ColorGrading>();
    draw();
    const Pixel graded = centre();
    EXPECT_TRUE(renderer->stats().graded);
    engine::ColorGrade g;
    // The expected colour comes from running the plain pixel through the C++ curve, so the drawn
    // result and apply_color_grade() have to stay in step. Pixels are 0 to 255 and the curve takes
    // 0 to 1, hence the scaling both ways; the tolerance of 3 leaves room for rounding.
    grading->grade(g);
    // A fresh ColorGrade is off and would return its input unchanged.
    g.on = true;
    const glm::vec3 want = engine::apply_color_grade(g, glm::vec3(plain.r, plain.g, plain.b) / 255.0f) * 255.0f;
    EXPECT_NEAR(graded.r, want.r, 3);
    EXPECT_NEAR(graded.g, want.g, 3);
    EXPECT_NEAR(graded.b, want.b, 3);
    EXPECT_GT(std::abs(graded.r - graded.b), 20);  // visibly warmer than the grey it was

    // The component is disabled, not removed: that alone must end the grading pass and bring back
    // the first picture, within one step of rounding.
    grading->set_enabled(false);
    draw();
    EXPECT_FALSE(renderer->stats().graded);
    EXPECT_NEAR(centre().r, plain.r, 1);
    EXPECT_NEAR(centre().b, plain.b, 1);
}

}  // namespace
}  // namespace render_test
