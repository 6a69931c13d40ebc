#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui_layout.h"
#include "engine/ui/widgets.h"
#include "ui_test_support.h"

namespace {

TEST(UiCanvasScale, BlendsWidthAndHeightRatiosGeometrically) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},
        {{2560, 1440}, 0.0f, 2.0f},
        {{2560, 720}, 0.0f, 2.0f},             // width only
        {{2560, 720}, 1.0f, 1.0f},             // height only
        {{2560, 720}, 0.5f, std::sqrt(2.0f)},  // halfway in log space, not 1.5
        {{640, 1440}, 0.5f, 1.0f},             // half as wide, twice as high
        {{0, 720}, 0.5f, 1.0f},                // a minimised window lays out without NaN
    };
    for (const Case& c : cases) {
        engine::Canvas canvas;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(engine::ui::canvas_scale(canvas, c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // An expanding canvas keeps its whole reference area on screen, whatever the shape.
    const Case expanding[] = {
        {{1280, 720}, 0, 1.0f}, {{960, 720}, 0, 0.75f}, {{2560, 1080}, 0, 1.5f}, {{720, 1280}, 0, 0.5625f}};
    for (const Case& c : expanding) {
        engine::Canvas canvas;
        canvas.expand = true;
        EXPECT_NEAR(engine::ui::canvas_scale(canvas, c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
    engine::Canvas broken;
    broken.referenceResolution = {0, 720};
    EXPECT_EQ(engine::ui::canvas_scale(broken, {1280, 720}), 1.0f);
}

// On a screen twice the reference size every reference pixel is two screen pixels.
TEST(UiLayout, AnchorsPivotsOffsetsAndScalesCombine) {
    ui_test::UiWorld w;
    ASSERT_TRUE(w.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
          "pivot": [0.5, 1], "sizeDelta": [-20, 60], "anchoredPosition": [0, -10]}],
       "children": [{"name": "Coin", "scale": [0.5, 0.5, 1], "components": [{"type": "RectTransform",
          "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "anchoredPosition": [-5, 0],
          "sizeDelta": [40, 40]}],
          "children": [{"name": "Dot", "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}]}]},
      {"name": "Loose", "children": [{"name": "Inside", "components": [{"type": "RectTransform",
          "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [10, 10]}]}]}]}]})"));
    engine::ui::Layout layout;
    layout.build(w.eng, {2560, 1440});
    auto rect = [&](const char* path) {
        const int i = layout.find(w.eng.find(path));
        EXPECT_GE(i, 0) << path;
        return i >= 0 ? layout.nodes()[i].rect : engine::ui::Rect{};
    };
    struct Case {
        const char* path;
        engine::ui::Rect expected;
    };
    const Case cases[] = {
        // Full width less 10 px a side, 60 high, hanging 10 below the top edge.
        {"UI/Bar", {{20, 1440 - 20 - 120}, {2540, 1420}}},
        // 40 x 40 halved by its scale about its right-middle pivot, 5 in from the bar's right.
        {"UI/Bar/Coin", {{2540 - 10 - 40, 1360 - 20}, {2530, 1360 + 20}}},
        // A child of a scaled parent is scaled too.
        {"UI/Bar/Coin/Dot", {{2510 - 5, 1360 - 5}, {2510 + 5, 1360 + 5}}},
        // An object with no rectangle passes its parent's (the screen) through.
        {"UI/Loose/Inside", {{0, 0}, {20, 20}}},
    };
    for (const Case& c : cases) {
        const engine::ui::Rect r = rect(c.path);
        EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3) << c.path;
        EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3) << c.path;
        EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3) << c.path;
        EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3) << c.path;
    }
}

}  // namespace
