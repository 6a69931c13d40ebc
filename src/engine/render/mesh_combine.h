// Combined static meshes: many meshes drawn with the same look merged into one mesh, so a
// field of props costs one draw call per material instead of one per prop.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct MeshPart {
    const MeshData* mesh = nullptr;
    glm::mat4 matrix{1.0f};  // places the part in the combined mesh's space
    const Material* material = nullptr;
};

struct CombinedMesh {
    Material material;
    std::shared_ptr<MeshData> mesh;
};

// True when two materials draw the same (colour, glow, image, lighting, reflection).
bool same_look(const Material& a, const Material& b);

// One mesh per distinct look, in order of first appearance; positions and normals are
// transformed by each part's matrix (a mirroring matrix keeps the faces outward). Parts
// without a mesh or material are skipped.
std::vector<CombinedMesh> combine_meshes(const std::vector<MeshPart>& parts);

}  // namespace engine
