// A small offscreen window, a renderer and an engine for tests that look at pixels.
// Tests skip cleanly where no GL 3.3 context can be made.
#pragma once

#include "tests/support/offscreen_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace render_test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

class RenderFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    static void SetUpTestSuite() {
        engine::register_engine_types();
        window_ = test_support::make_offscreen_window(kWidth, kHeight, error_);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

protected:
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context here: " << error_;
        renderer = std::make_unique<engine::Renderer>(window_);
        if (!renderer->has_gl()) GTEST_SKIP() << "renderer could not start";
        eng.add_module(renderer.get());
    }
    void TearDown() override {
        if (renderer) eng.remove_module(renderer.get());
    }

    // A camera at `pos` looking along +Z (or turned by `euler` degrees).
    engine::Camera* camera(glm::vec3 pos, glm::vec3 euler = {0, 0, 0}, const char* name = "Camera") {
        engine::SceneObject* o = eng.create_object(name);
        o->transform().set_position(pos);
        o->transform().set_euler_angles(euler);
        return o->add_component<engine::Camera>();
    }
    engine::MeshRenderer* shape(const char* mesh, glm::vec3 pos, engine::Color color, bool unlit = false) {
        engine::SceneObject* o = eng.create_object(mesh);
        o->transform().set_position(pos);
        auto* r = o->add_component<engine::MeshRenderer>();
        r->set_mesh(mesh);
        r->material().color = color;
        r->material().unlit = unlit;
        return r;
    }
    engine::Light* sun() {
        engine::SceneObject* o = eng.create_object("Sun");
        o->transform().set_euler_angles({30, 20, 0});  // shining forward and down onto the scene
        auto* l = o->add_component<engine::Light>();
        l->type = engine::Light::kDirectional;
        return l;
    }
    // Draws the cameras once and reads the screen (rows top to bottom).
    void draw() {
        renderer->render(eng);
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->read_pixels(pixels, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // x from the left, y from the top.
    Pixel at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    Pixel centre() const { return at(kWidth / 2, kHeight / 2); }

    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<uint8_t> pixels;

    static inline engine::Window* window_ = nullptr;
    static inline std::string error_;
};

// Lit colours pick up a little ambient and highlight; a colour "is" red when red clearly leads.
inline bool is_red(const Pixel& p) {
    return p.r > 90 && p.r > 2 * std::max(p.g, p.b);
}
inline bool is_green(const Pixel& p) {
    return p.g > 90 && p.g > 2 * std::max(p.r, p.b);
}
inline bool is_blue(const Pixel& p) {
    return p.b > 90 && p.b > 2 * std::max(p.r, p.g);
}

}  // namespace render_test
