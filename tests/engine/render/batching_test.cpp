#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/cull_grid.h"
#include "engine/render/mesh.h"
#include "engine/render/render_pipeline.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using engine::Color;

// Boxes of one mesh in several colours, one turned, one mirrored (negative scale), one
// see-through, under a sun: drawn as a few instanced draws, then again with every box on a
// copy of the mesh of its own, which makes each its own draw (in the shadow map too). The
// pictures must match exactly, in each of the three pipelines.
class Batching : public RenderFixture {};

TEST_F(Batching, InstancedDrawsPaintWhatOneDrawPerObjectPaints) {
    camera({0, 1, -7});
    sun();
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 0.5f}};
    // Ground for the shadows to fall on.
    shape("plane", {0, -0.6f, 0}, Color{0.8f, 0.8f, 0.8f, 1})->transform().set_local_scale({10, 1, 10});
    std::vector<engine::MeshRenderer*> boxes;
    for (int i = 0; i < 12; ++i) {
        const float x = -2.5f + 1.0f * static_cast<float>(i % 6), y = i < 6 ? 0.0f : 1.2f;
        engine::MeshRenderer* r = shape("box", {x, y, static_cast<float>(i % 3) * 0.7f}, colours[i % 6], i == 7);
        r->transform().set_euler_angles({0, 20.0f * static_cast<float>(i), 0});
        if (i == 4) r->transform().set_local_scale({-0.8f, 0.8f, 0.8f});
        r->material().emission = i == 9 ? Color{0.3f, 0.1f, 0, 1} : Color::black();
        boxes.push_back(r);
    }
    // Each pipeline: no shadows; shadows; shadows with multisampling.
    for (int tier = 0; tier < 3; ++tier) {
        renderer->set_pipeline(engine::PipelineConfig::tier(tier));
        for (engine::MeshRenderer* r : boxes) r->set_mesh(engine::MeshKind::Box);
        draw();
        const std::vector<uint8_t> batched = pixels;
        EXPECT_EQ(renderer->stats().instances, 13) << tier;
        // Lit, unlit, mirrored and see-through runs: a handful of draws, not twelve.
        EXPECT_LE(renderer->stats().draw_calls, 6) << tier;
        if (tier > 0) {
            EXPECT_LT(renderer->stats().shadow_draws, renderer->stats().shadow_casters) << tier;
        }

        for (engine::MeshRenderer* r : boxes) {
            r->set_custom_mesh(std::make_shared<engine::MeshData>(engine::procedural_mesh(engine::MeshKind::Box)));
        }
        draw();
        EXPECT_EQ(renderer->stats().draw_calls, 13) << tier;
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != batched[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << tier;
    }
}

// The grid against the plain test of every renderer, for views and a moved object.
class CullGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::register_engine_types(); }

    engine::MeshRenderer* box(glm::vec3 at, engine::SceneObject* parent = nullptr, glm::vec3 scale = glm::vec3(1)) {
        engine::SceneObject* o = eng.create_object("Box");
        if (parent) o->set_parent(parent, false);
        o->transform().set_local_position(at);
        o->transform().set_local_scale(scale);
        auto* r = o->add_component<engine::MeshRenderer>();
        r->set_mesh(engine::MeshKind::Box);
        return r;
    }
    static std::set<engine::MeshRenderer*> brute_force(const glm::vec4 (&planes)[6]) {
        std::set<engine::MeshRenderer*> out;
        for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
            const engine::Transform& t = r->transform();
            const glm::vec3 s = glm::abs(t.lossy_scale());
            const glm::vec3 c = t.transform_point(r->mesh_data().bounds_center);
            const float radius = r->mesh_data().bounds_radius * std::max({s.x, s.y, s.z});
            bool in = true;
            for (const auto& p : planes) in = in && glm::dot(glm::vec3(p), c) + p.w >= -radius;
            if (in) out.insert(r);
        }
        return out;
    }
    // The frustum of a 60-degree camera at `eye` looking along +Z, 100 m deep.
    static void view(glm::vec3 eye, glm::vec4 (&planes)[6]) {
        const glm::mat4 m = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f) *
                            glm::lookAt(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
        const glm::mat4 t = glm::transpose(m);
        const glm::vec4 raw[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (int i = 0; i < 6; ++i) planes[i] = raw[i] / glm::length(glm::vec3(raw[i]));
    }
    std::set<engine::MeshRenderer*> query(const glm::vec4 (&planes)[6], int* tested = nullptr) {
        engine::CullGrid& grid = engine::MeshRenderer::grid();
        grid.refresh();
        std::vector<engine::MeshRenderer*> found;
        const int n = grid.query(planes, found);
        if (tested) *tested = n;
        return {found.begin(), found.end()};
    }

    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(CullGridTest, KeepsExactlyTheVisibleSetAsObjectsMove) {
    // A field of boxes 400 m across, a ground slab wider than any cell, a car-like parent with
    // children, and a box on a cell border.
    for (int x = -10; x < 10; ++x) {
        for (int z = -10; z < 10; ++z) box({20.0f * static_cast<float>(x) + 3, 0, 20.0f * static_cast<float>(z) + 3});
    }
    box({0, -1, 0}, nullptr, {500, 1, 500});
    engine::SceneObject* car = eng.create_object("Car");
    car->transform().set_position({150, 0, -150});  // behind the camera
    engine::MeshRenderer* wheel = box({1, 0, 1}, car);
    box({-1, 0, 1}, car);
    engine::MeshRenderer* edge = box({64, 0, 30});
    const size_t total = engine::MeshRenderer::all().size();
    ASSERT_EQ(engine::MeshRenderer::grid().size(), total);

    struct Case {
        const char* what;
        glm::vec3 eye;
    };
    const Case cases[] = {{"centre", {0, 2, -20}}, {"corner", {-190, 2, -190}}, {"outside looking in", {0, 2, -260}}};
    for (const Case& c : cases) {
        glm::vec4 planes[6];
        view(c.eye, planes);
        int tested = 0;
        EXPECT_EQ(query(planes, &tested), brute_force(planes)) << c.what;
        EXPECT_LT(tested, static_cast<int>(total)) << c.what << ": whole cells are skipped";
    }

    glm::vec4 planes[6];
    view({0, 2, -20}, planes);
    EXPECT_FALSE(query(planes).count(wheel));
    // The parent drives into view: its children follow.
    car->transform().set_position({0, 0, 10});
    EXPECT_TRUE(query(planes).count(wheel));
    EXPECT_EQ(query(planes), brute_force(planes));
    // A child alone moves out again, the edge box across a cell border, and one is switched off.
    wheel->transform().set_local_position({0, 0, -300});
    edge->transform().set_position({-64.5f, 0, 30});
    car->child(1)->set_active(false);
    EXPECT_FALSE(query(planes).count(wheel));
    EXPECT_EQ(query(planes), brute_force(planes));
    EXPECT_EQ(engine::MeshRenderer::grid().size(), total - 1);
}

}  // namespace
}  // namespace render_test
