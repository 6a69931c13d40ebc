/*
 * Merges many placed meshes into one mesh per distinct look. combine_meshes takes the parts in
 * order, finds or opens a group through same_look, and appends the part's transformed vertices and
 * shifted indices to it. Bounds wait until the groups are complete.
 */
#include "engine/render/mesh_combine.h"

#include <utility>

namespace engine {

// Values are compared exactly, so colours of 0.5 and 0.501 stay apart. The material's name does
// not count: a group keeps the name of its first part.
bool same_look(const Material& a, const Material& b) {
    auto same = [](const Color& x, const Color& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return same(a.color, b.color) && same(a.emission, b.emission) && a.intensity == b.intensity &&
           a.texture == b.texture && a.unlit == b.unlit && a.reflective == b.reflective &&
           a.reflection_texture() == b.reflection_texture();
}

std::vector<CombinedMesh> combine_meshes(const std::vector<MeshPart>& parts) {
    std::vector<CombinedMesh> out;
    for (const MeshPart& p : parts) {
        if (!p.mesh || !p.material) continue;
        CombinedMesh* group = nullptr;
        for (CombinedMesh& g : out) {
            if (same_look(g.material, *p.material)) {
                group = &g;
                break;
            }
        }
        if (!group) {
            out.push_back({*p.material, std::make_shared<MeshData>()});
            // Taken after the push_back, which may move the groups in memory.
            group = &out.back();
        }
        MeshData& m = *group->mesh;
        // Read before this part's vertices go in. With 24 vertices already there, the part's index
        // 2 becomes 26.
        const auto base = static_cast<uint32_t>(m.vertices.size());
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // where the plain matrix would tilt them.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(p.matrix)));
        const bool mirrored = glm::determinant(glm::mat3(p.matrix)) < 0.0f;
        for (const MeshVertex& v : p.mesh->vertices) {
            MeshVertex w = v;
            w.position = glm::vec3(p.matrix * glm::vec4(v.position, 1.0f));
            const glm::vec3 n = normal_matrix * v.normal;
            w.normal = glm::dot(n, n) > 0.0f ? glm::normalize(n) : v.normal;
            m.vertices.push_back(w);
        }
        const auto& idx = p.mesh->indices;
        // Takes whole triangles only: of 7 indices the last is dropped.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // A mirroring matrix turns the winding inside out; swap to keep faces pointing out.
            m.indices.push_back(base + idx[i]);
            m.indices.push_back(base + idx[mirrored ? i + 2 : i + 1]);
            m.indices.push_back(base + idx[mirrored ? i + 1 : i + 2]);
        }
    }
    for (CombinedMesh& g : out) g.mesh->compute_bounds();
    return out;
}

}  // namespace engine
