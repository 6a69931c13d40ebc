/*
 * Generates the built-in shapes as indexed triangles with normals and texture coordinates, and
 * measures their bounds. procedural_mesh() builds a shape on first request and caches it; build()
 * picks the generator and its dimensions, and the generators add geometry through Builder, which
 * settles the winding. The name table links scene names to MeshKind by position.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <iterator>

namespace engine {

namespace {

// Indexed by the MeshKind value, so the order must follow the enum; the assertion below catches a
// wrong count but not a swapped pair.
constexpr const char* kMeshNames[] = {"box", "cylinder", "sphere", "plane", "cone", "capsule", "quad"};
static_assert(std::size(kMeshNames) == static_cast<size_t>(MeshKind::Count));

constexpr int kSegments = 24;  // around the axis of round shapes
// Must stay even: build_round() splits a capsule at ring kRings / 2, which is the equator only
// when the halves are equal.
constexpr int kRings = 16;     // pole to pole on spheres

class Builder {
public:
    explicit Builder(MeshData& m) : m_(m) {}
    uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        // The normal may have any length except zero, which cannot be normalised.
        m_.vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }
    // Winds the triangle so it faces along its vertex normals; drops slivers (pole caps of a
    // latitude grid collapse to lines).
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& va = m_.vertices[a];
        const auto& vb = m_.vertices[b];
        const auto& vc = m_.vertices[c];
        const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        // The squared cross product is compared, so triangles whose edge cross product is shorter
        // than about 0.000001 are dropped.
        if (glm::dot(face, face) < 1e-12f) return;
        // Callers may pass corners in either order: a face pointing against the sum of its vertex
        // normals has two corners swapped.
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }
    // Corners must go round the outline, since the split runs along the diagonal from a to c.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

private:
    MeshData& m_;
};

void build_box(MeshData& m) {
    Builder b(m);
    struct Face {
        glm::vec3 n, u, v;
    };
    const std::array<Face, 6> faces{{
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    }};
    for (const Face& f : faces) {
        // Each face has its own four vertices, because the corners of a cube need a different
        // normal per face. The centre lies half a unit out, giving a cube from -0.5 to 0.5.
        const glm::vec3 c = f.n * 0.5f;
        const uint32_t i0 = b.vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        const uint32_t i1 = b.vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        const uint32_t i2 = b.vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        const uint32_t i3 = b.vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        b.quad(i0, i1, i2, i3);
    }
}

// A latitude-longitude sphere of radius 0.5; with `stretch` > 0 the two halves move apart by
// that much each way, which makes a capsule.
void build_round(MeshData& m, float stretch) {
    Builder b(m);
    const float pi = glm::pi<float>();
    std::vector<uint32_t> ring_start;
    auto add_ring = [&](int i, float y_offset) {
        const float theta = pi * static_cast<float>(i) / kRings;  // 0 at the top pole
        ring_start.push_back(static_cast<uint32_t>(m.vertices.size()));
        // The last column repeats the first position with u = 1 instead of 0, so the texture does
        // not run backwards across the seam. A ring therefore has 25 vertices for 24 segments.
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2.0f * pi * static_cast<float>(j) / kSegments;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.vertex(n * 0.5f + glm::vec3(0, y_offset, 0), n,
                     {static_cast<float>(j) / kSegments, 1.0f - static_cast<float>(i) / kRings});
        }
    };
    for (int i = 0; i <= kRings; ++i) {
        const bool upper = i <= kRings / 2;
        // For a capsule with stretch 0.5 the upper rings shift up by 0.5 and the lower ones down
        // by 0.5, so the poles sit at y = 1 and -1. The doubled equator gives 18 rings instead of
        // 17, and the strip between the two copies is the straight wall.
        add_ring(i, stretch > 0.0f ? (upper ? stretch : -stretch) : 0.0f);
        // The capsule's straight middle: the equator ring again, on the lower half.
        if (stretch > 0.0f && i == kRings / 2) add_ring(i, -stretch);
    }
    for (size_t r = 0; r + 1 < ring_start.size(); ++r) {
        for (int j = 0; j < kSegments; ++j) {
            const uint32_t a = ring_start[r] + j, c = ring_start[r + 1] + j;
            b.quad(a, a + 1, c + 1, c);
        }
    }
}

// Side wall from radius r0 at y0 to r1 at y1, plus flat caps where a radius is not zero.
void build_lathe(MeshData& m, float y0, float r0, float y1, float r1) {
    Builder b(m);
    const float pi = glm::pi<float>();
    // For the cone this is (0.5 - 0) / 1 = 0.5, tilting the normals upward; for the cylinder it is
    // 0. The two heights must differ.
    const float slope = (r0 - r1) / (y1 - y0);  // outward lean of the wall normal
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= kSegments; ++j) {
        const float phi = 2.0f * pi * static_cast<float>(j) / kSegments;
        const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        const glm::vec3 n = dir + glm::vec3(0, slope, 0);
        const float u = static_cast<float>(j) / kSegments;
        b.vertex(dir * r0 + glm::vec3(0, y0, 0), n, {u, 0});
        b.vertex(dir * r1 + glm::vec3(0, y1, 0), n, {u, 1});
    }
    for (int j = 0; j < kSegments; ++j) {
        // Wall vertices alternate bottom and top, so segment j starts at base + 2j, its top is one
        // further and the next bottom two further.
        const uint32_t a = base + 2 * j;
        if (r1 > 0.0f) {
            b.quad(a, a + 2, a + 3, a + 1);
        } else {
            b.triangle(a, a + 2, a + 1);  // the apex: one triangle per segment
        }
    }
    // Caps get vertices of their own because their normals point along the axis, unlike the
    // wall's. A zero radius adds nothing, which leaves the cone's tip open to no cap.
    auto cap = [&](float y, float r, float ny) {
        if (r <= 0.0f) return;
        const glm::vec3 n(0, ny, 0);
        const uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2.0f * pi * static_cast<float>(j) / kSegments;
            const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
            b.vertex(dir * r + glm::vec3(0, y, 0), n, {0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f});
        }
        for (int j = 0; j < kSegments; ++j) b.triangle(centre, centre + 1 + j, centre + 2 + j);
    };
    cap(y0, r0, -1.0f);
    cap(y1, r1, 1.0f);
}

void build_flat(MeshData& m, glm::vec3 n, glm::vec3 u, glm::vec3 v, float size) {
    Builder b(m);
    const float h = size * 0.5f;
    const uint32_t i0 = b.vertex(-u * h - v * h, n, {0, 0});
    const uint32_t i1 = b.vertex(u * h - v * h, n, {1, 0});
    const uint32_t i2 = b.vertex(u * h + v * h, n, {1, 1});
    const uint32_t i3 = b.vertex(-u * h + v * h, n, {0, 1});
    b.quad(i0, i1, i2, i3);
}

// Sizes are fixed here in object units: the cylinder is 2 high and 1 wide, the plane is 10 by 10
// facing up, and the quad is 1 by 1 facing -Z. Count yields an empty mesh with zero bounds.
MeshData build(MeshKind kind) {
    MeshData m;
    switch (kind) {
        case MeshKind::Box:
            build_box(m);
            break;
        case MeshKind::Cylinder:
            build_lathe(m, -1.0f, 0.5f, 1.0f, 0.5f);
            break;
        case MeshKind::Sphere:
            build_round(m, 0.0f);
            break;
        case MeshKind::Plane:
            build_flat(m, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 10.0f);
            break;
        case MeshKind::Cone:
            build_lathe(m, -0.5f, 0.5f, 0.5f, 0.0f);
            break;
        case MeshKind::Capsule:
            build_round(m, 0.5f);
            break;
        case MeshKind::Quad:
            build_flat(m, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1.0f);
            break;
        case MeshKind::Count:
            break;
    }
    m.compute_bounds();
    return m;
}

}  // namespace

void MeshData::compute_bounds() {
    if (vertices.empty()) {
        bounds_center = glm::vec3(0.0f);
        bounds_radius = 0.0f;
        return;
    }
    glm::vec3 lo = vertices[0].position, hi = lo;
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The sphere is centred on the bounding box and reaches the farthest vertex, so it encloses
    // the mesh but need not be the smallest such sphere. For the unit box the radius is
    // sqrt(0.75), about 0.866.
    bounds_center = (lo + hi) * 0.5f;
    float r2 = 0.0f;
    for (const auto& v : vertices) {
        const glm::vec3 d = v.position - bounds_center;
        r2 = std::max(r2, glm::dot(d, d));
    }
    bounds_radius = std::sqrt(r2);
}

// Matches the exact lower-case name; on failure `out` is left untouched.
bool mesh_kind_from_name(std::string_view name, MeshKind& out) {
    for (size_t i = 0; i < std::size(kMeshNames); ++i) {
        if (name == kMeshNames[i]) {
            out = static_cast<MeshKind>(i);
            return true;
        }
    }
    return false;
}

const char* mesh_kind_name(MeshKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < std::size(kMeshNames) ? kMeshNames[i] : "?";
}

const MeshData& procedural_mesh(MeshKind kind) {
    static std::array<MeshData, static_cast<size_t>(MeshKind::Count)> cache;
    static std::array<bool, static_cast<size_t>(MeshKind::Count)> built{};
    // An out-of-range kind falls back to entry 0, so a mesh is returned in every case. The cache
    // is a fixed static array, so returned references stay valid as other shapes are built.
    const auto i = static_cast<size_t>(kind) < cache.size() ? static_cast<size_t>(kind) : 0;
    if (!built[i]) {
        cache[i] = build(static_cast<MeshKind>(i));
        built[i] = true;
    }
    return cache[i];
}

}  // namespace engine
