#include <gtest/gtest.h>

#include "tests/support/offscreen_window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/gui_label.h"
#include "engine/ui/ui_painter.h"
#include "ui_test_support.h"

namespace {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

class FpsProbe : public engine::Component {
public:
    void on_gui() override {
        engine::ui::gui_label(engine(), {8, 8}, "60.0 ms (16 fps)", engine::Color{1, 1, 0, 1}, 24);
    }
};

// Draws the UI of a scene into a 640 x 360 offscreen window (a 1280 x 720 canvas at half size).
class UiDrawTest : public ::testing::Test {
public:
    static constexpr int kW = 640, kH = 360;
    static void SetUpTestSuite() { window_ = test_support::make_offscreen_window(kW, kH, error_); }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

protected:
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context here: " << error_;
        if (window_->size() != glm::ivec2(kW, kH)) GTEST_SKIP() << "offscreen window has another size";
        renderer_ = std::make_unique<engine::Renderer>(window_);
        if (!renderer_->has_gl()) GTEST_SKIP() << "renderer could not start";
        w_.eng.services().renderer = renderer_.get();  // drawn by hand below, not by the frame
        w_.input.screen = {kW, kH};
    }
    // One UI pass over a black screen; pixels are read bottom-up, as the UI counts.
    void draw() {
        w_.frame();  // headless module list: layout and events only
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        w_.ui.render(w_.eng);
        pixels_.assign(static_cast<size_t>(kW) * kH * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    Pixel at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Pixels in [x0, x1) x [y0, y1) whose colour passes `pred`.
    template <class F>
    int count(int x0, int y0, int x1, int y1, F pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }

    ui_test::UiWorld w_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::vector<uint8_t> pixels_;
    static inline engine::Window* window_ = nullptr;
    static inline std::string error_;
};

bool black(const Pixel& p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}

TEST_F(UiDrawTest, ImagesShowTheirColourShapeAndFill) {
    ASSERT_TRUE(w_.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]},
          {"type": "Image", "color": [1, 0, 0], "cornerRadius": 40}]},
      {"name": "Star", "components": [{"type": "RectTransform", "anchoredPosition": [-440, 0], "sizeDelta": [200, 200]},
          {"type": "Image", "color": [0, 1, 0], "sprite": "star"}]},
      {"name": "Bar", "components": [{"type": "RectTransform", "anchoredPosition": [440, 0], "sizeDelta": [200, 40]},
          {"type": "Image", "color": "#0000ff", "fillAmount": 0.25}]},
      {"name": "Off", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [0, 250]},
          {"type": "Image"}]}]}]})"));
    draw();
    // Screen pixels are half reference pixels: the panel is 200 x 100 around (320, 180).
    const Pixel centre = at(320, 180);
    EXPECT_GT(centre.r, 245);
    EXPECT_LT(centre.g + centre.b, 10);
    EXPECT_TRUE(black(at(320, 240))) << "outside the panel";
    EXPECT_TRUE(black(at(221, 81))) << "the rounded corner is cut away";
    const Pixel edge = at(240, 130);
    EXPECT_GT(edge.r, 245) << "a straight edge is solid up to the last pixel";
    // The star: its centre is filled, the corners of its square are not.
    EXPECT_GT(at(100, 180).g, 200);
    EXPECT_TRUE(black(at(100 - 45, 180 + 45)));
    EXPECT_TRUE(black(at(100, 180 - 48))) << "between the two lower points";
    // A quarter of the bar from its left end.
    EXPECT_GT(at(495, 180).b, 200);
    EXPECT_TRUE(black(at(540, 180)));
    // The hidden image is not drawn.
    EXPECT_TRUE(black(at(320, 305)));
}

// A turned picture: the right arrow turned a quarter clockwise covers what the down arrow
// does, and a square turned by 45 degrees loses the corners of its own rectangle.
TEST_F(UiDrawTest, ImagesTurnAboutTheirMiddle) {
    ASSERT_TRUE(w_.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Turned", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 200]},
          {"type": "Image", "color": [0, 1, 0], "sprite": "arrow_right", "rotation": 90}]},
      {"name": "Down", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [200, 200]},
          {"type": "Image", "color": [0, 1, 0], "sprite": "arrow_down"}]},
      {"name": "Diamond", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [200, 200]},
          {"type": "Image", "color": [0, 0, 1], "rotation": 45}]}]}]})"));
    draw();
    // Screen pixels are half reference pixels: 100 x 100 squares around x = 170, 320 and 470.
    int differ = 0, lit = 0;
    for (int y = 130; y < 230; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool turned = at(120 + x, y).g > 128;
            lit += turned ? 1 : 0;
            differ += turned != (at(270 + x, y).g > 128) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 1000) << "the turned arrow is drawn";
    EXPECT_LT(differ, 60) << "and points down";
    EXPECT_GT(at(470, 180).b, 200) << "the middle";
    EXPECT_TRUE(black(at(423, 133))) << "a corner of the rectangle is cut away";
}

TEST_F(UiDrawTest, TextAndImmediateLabelsAreDrawnOverTheCanvas) {
    ASSERT_TRUE(w_.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Title", "components": [{"type": "RectTransform", "sizeDelta": [800, 100]},
          {"type": "Text", "text": "İŞÜĞ park", "fontSize": 60, "color": [1, 1, 1, 1]}]}]},
      {"name": "Meter", "components": [{"type": "FpsProbeForUiTest"}]}]})"));
    draw();
    ASSERT_EQ(w_.ui.queued_labels().size(), 1u);
    const auto white = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const auto yellow = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 60; };
    // Label text 30 px high, centred on the screen.
    EXPECT_GT(count(120, 160, 520, 200, white), 200);
    EXPECT_EQ(count(0, 0, kW, 140, white), 0) << "nothing drawn far below the label";
    // The immediate label hangs from 8 px below the top-left corner.
    EXPECT_GT(count(8, kH - 8 - 24, 200, kH - 8, yellow), 50);
    EXPECT_EQ(count(0, 0, kW, kH - 40, yellow), 0);
}

}  // namespace

namespace {
const bool kRegistered = [] {
    engine::TypeRegistry::global().add<FpsProbe>("FpsProbeForUiTest");
    return true;
}();
}  // namespace
