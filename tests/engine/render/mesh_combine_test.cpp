/*
 * Checks that combining meshes groups parts by the look of their material and bakes each part's
 * matrix into the vertices, first on the returned data and then on pixels. The drawing test hands
 * each merged mesh and its material to a renderer and reads the colour at the spot where that mesh
 * should stand.
 */
#include "engine/render/mesh_combine.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace render_test {
namespace {

using engine::Color;

TEST(MeshCombine, PartsGroupByLookAndKeepTheirFacesOutward) {
    engine::Material red, blue;
    red.color = Color{1, 0, 0, 1};
    blue.color = Color{0, 0, 1, 1};
    // A separate object with equal values: grouping must go by what a material holds, not by its
    // address.
    engine::Material red_again = red;
    const engine::MeshData& quad = engine::procedural_mesh(engine::MeshKind::Quad);
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), {5, 0, 0});
    // One negative scale turns triangles inside out unless their index order is flipped.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), {-1, 1, 1});
    const auto merged = engine::combine_meshes({{&quad, moved, &red},
                                                {&quad, glm::mat4(1.0f), &blue},
                                                {&quad, mirrored, &red_again},
                                                {nullptr, glm::mat4(1.0f), &red}});
    // Parts one and three share the red look, part two is blue, and the null mesh adds nothing,
    // which leaves two groups.
    ASSERT_EQ(merged.size(), 2u);
    const engine::MeshData& m = *merged[0].mesh;
    EXPECT_EQ(merged[0].material.color.r, 1.0f);
    ASSERT_EQ(m.vertices.size(), 2 * quad.vertices.size());
    EXPECT_EQ(m.vertices[0].position, quad.vertices[0].position + glm::vec3(5, 0, 0));
    // Every triangle, mirrored part included, still winds towards its normal.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        EXPECT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0.0f) << i;
    }
    // The two copies' centres lie 5 apart, so a sphere round both needs a radius above 2.5.
    EXPECT_GT(m.bounds_radius, 2.5f);
}

class CombinedDraw : public RenderFixture {};

TEST_F(CombinedDraw, SeveralMergedMeshesNewInOneFrameAllDraw) {
    engine::Camera* cam = camera({0, 0, -6});
    const engine::MeshData& box = engine::procedural_mesh(engine::MeshKind::Box);
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 5; ++i) {
        engine::Material m;
        m.color = colours[i];
        m.unlit = true;
        const glm::mat4 at = glm::translate(glm::mat4(1.0f), {-3.2f + 1.6f * i, 0, 0});
        auto merged = engine::combine_meshes({{&box, at, &m}});
        auto* r = eng.create_object("Merged")->add_component<engine::MeshRenderer>();
        r->set_materials({merged[0].material});
        r->set_custom_mesh(merged[0].mesh);
    }
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 5);
    EXPECT_TRUE(engine::gl::check_errors("drawing merged meshes"));
    auto pixel = [&](float x) {
        const glm::vec3 s = cam->world_to_screen_point({x, 0, 0});
        // Screen y grows upwards, hence the flip to a row counted from the opposite edge.
        return at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    };
    EXPECT_TRUE(is_red(pixel(-3.2f)));
    EXPECT_TRUE(is_green(pixel(-1.6f)));
    EXPECT_TRUE(is_blue(pixel(0.0f)));
    EXPECT_TRUE(is_red(pixel(1.6f)));
    EXPECT_TRUE(is_green(pixel(3.2f)));
}

}  // namespace
}  // namespace render_test
