// Meshes: the procedural shapes scenes draw with (box, cylinder, sphere, plane, cone, capsule,
// quad), generated once on the CPU and cached; custom meshes (merged meshes) use the same data.
//
// Sizes follow the usual game-engine primitives so scene values read the same: box 1 x 1 x 1,
// sphere diameter 1, cylinder and capsule 2 high and 1 wide, cone 1 high and 1 wide, plane
// 10 x 10 on XZ facing +Y, quad 1 x 1 on XY facing -Z (towards a camera looking along +Z).
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

enum class MeshKind : uint8_t { Box, Cylinder, Sphere, Plane, Cone, Capsule, Quad, Count };

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 bounds_center{0.0f};
    float bounds_radius = 0.0f;  // sphere around bounds_center holding every vertex

    void compute_bounds();
};

// Scene names: "box", "cylinder", "sphere", "plane", "cone", "capsule", "quad".
bool mesh_kind_from_name(std::string_view name, MeshKind& out);
const char* mesh_kind_name(MeshKind kind);

// Built on first use and kept for the life of the process.
const MeshData& procedural_mesh(MeshKind kind);

}  // namespace engine
