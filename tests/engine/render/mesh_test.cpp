/*
 * Checks the built-in meshes and their names without a window or a renderer. The first test holds
 * each mesh against a table row and looks at its extent, normals, winding and bounding sphere; the
 * second sends each kind through its name and back. Both lean on MeshKind::Count being the number
 * of kinds, so a new kind joins the name test by itself but needs a table row of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/mesh.h"

namespace {

using engine::MeshKind;

TEST(ProceduralMesh, EveryShapeHasItsSizeAndFacesOutward) {
    struct Case {
        MeshKind kind;
        glm::vec3 extent;      // full size along x, y, z
        bool closed;           // a solid: faces point away from the centre
        glm::vec3 face{0.0f};  // a flat shape: the one direction its faces point
    };
    const Case cases[] = {
        {MeshKind::Box, {1, 1, 1}, true},
        {MeshKind::Cylinder, {1, 2, 1}, true},
        {MeshKind::Sphere, {1, 1, 1}, true},
        {MeshKind::Cone, {1, 1, 1}, true},
        {MeshKind::Capsule, {1, 2, 1}, true},
        {MeshKind::Plane, {10, 0, 10}, false, {0, 1, 0}},
        {MeshKind::Quad, {1, 1, 0}, false, {0, 0, -1}},
    };
    // A kind added without a row stops the build here instead of going untested.
    static_assert(std::size(cases) == static_cast<size_t>(MeshKind::Count));
    for (const Case& c : cases) {
        const engine::MeshData& m = engine::procedural_mesh(c.kind);
        const std::string name = engine::mesh_kind_name(c.kind);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
        }
        EXPECT_NEAR(glm::distance(hi - lo, c.extent), 0.0f, 1e-4f) << name;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i], m.vertices.size());
            ASSERT_LT(m.indices[i + 1], m.vertices.size());
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const glm::vec3 a = m.vertices[m.indices[i]].position;
            const glm::vec3 b = m.vertices[m.indices[i + 1]].position;
            const glm::vec3 cc = m.vertices[m.indices[i + 2]].position;
            const glm::vec3 out = glm::cross(b - a, cc - a);
            // The cross product follows the winding a, b, cc, and only its sign is tested. For a
            // solid, the triangle's midpoint serves as the outward direction, which works because
            // these shapes are convex around the origin. A triangle without area gives 0 and fails
            // too.
            const glm::vec3 expected = c.closed ? (a + b + cc) / 3.0f : c.face;
            ASSERT_GT(glm::dot(out, expected), 0.0f) << name << " triangle " << i / 3;
        }
        for (const auto& v : m.vertices) {
            ASSERT_LE(glm::distance(v.position, m.bounds_center), m.bounds_radius + 1e-5f) << name;
        }
    }
}

TEST(ProceduralMesh, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int i = 0; i < static_cast<int>(MeshKind::Count); ++i) {
        // Count is no valid result, so a lookup that returns true without writing k is caught.
        MeshKind k = MeshKind::Count;
        ASSERT_TRUE(engine::mesh_kind_from_name(engine::mesh_kind_name(static_cast<MeshKind>(i)), k));
        EXPECT_EQ(k, static_cast<MeshKind>(i));
    }
    MeshKind k = MeshKind::Sphere;
    for (const char* bad : {"Box", "cube", "", "box "}) {
        EXPECT_FALSE(engine::mesh_kind_from_name(bad, k)) << bad;
        EXPECT_EQ(k, MeshKind::Sphere);
    }
}

}  // namespace
