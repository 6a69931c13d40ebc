#include "game/settings/mesh_combiner.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_combine.h"
#include "engine/render/mesh_renderer.h"

namespace game {

namespace {

// Collects the visible renderers of `root` and its subtree as parts placed by `space` (the
// inverse of the frame the merged mesh is drawn in), hides their objects, and gives the merged
// meshes to `root`'s own renderer (the first material) and to new children (further materials).
// Returns the merged meshes.
std::vector<engine::CombinedMesh> merge_subtree(engine::Engine& eng, engine::SceneObject& root,
                                                const glm::mat4& space) {
    std::vector<engine::MeshRenderer*> holders;
    root.get_components_in_children(holders);
    std::vector<engine::MeshPart> parts;
    parts.reserve(holders.size());
    for (engine::MeshRenderer* r : holders) {
        // A model brings one part per material; a mesh its first material.
        const size_t count = std::min(r->part_count(), r->materials().size());
        for (size_t i = 0; i < count; ++i) {
            parts.push_back({&r->part_mesh(i), space * r->transform().local_to_world(), &r->materials()[i]});
        }
    }
    std::vector<engine::CombinedMesh> merged = engine::combine_meshes(parts);
    for (engine::MeshRenderer* r : holders) r->object().set_active(false);

    auto* own = root.get_component<engine::MeshRenderer>();
    if (!own) own = root.add_component<engine::MeshRenderer>();
    if (merged.empty()) {
        own->set_custom_mesh(std::make_shared<engine::MeshData>());  // "a new empty mesh"
    }
    for (size_t i = 0; i < merged.size(); ++i) {
        engine::MeshRenderer* target = own;
        if (i > 0) {
            engine::SceneObject* extra = eng.create_object("Combined " + std::to_string(i), &root);
            target = extra->add_component<engine::MeshRenderer>();
        }
        target->set_materials({merged[i].material});
        target->set_custom_mesh(merged[i].mesh);
    }
    root.set_active(true);
    return merged;
}

}  // namespace

void MeshCombiners::start() {
    // Parts are placed relative to this object, whose own transform then draws them in place
    // wherever the object stands.
    merge_subtree(engine(), object(), glm::inverse(transform().local_to_world()));
}

void meshcombiner::update() {
    if (engine().dev() && engine().input().key_down(engine::Key::J)) combine();
}

void meshcombiner::combine() {
    // Parts are placed in the parent's frame and the object is reset to identity below, so the
    // merged vertices land where the parts stood.
    const engine::SceneObject* parent = object().parent();
    const glm::mat4 space = parent ? glm::inverse(parent->transform().local_to_world()) : glm::mat4(1.0f);
    const std::vector<engine::CombinedMesh> merged = merge_subtree(engine(), object(), space);
    if (auto* collider = object().get_component<engine::MeshCollider>()) {
        collider->mesh.clear();
        collider->vertices.clear();
        collider->triangles.clear();
        for (const engine::CombinedMesh& m : merged) {
            const int base = static_cast<int>(collider->vertices.size());
            for (const auto& v : m.mesh->vertices) collider->vertices.push_back(v.position);
            for (uint32_t i : m.mesh->indices) collider->triangles.push_back(base + static_cast<int>(i));
        }
        collider->mark_dirty();
    }
    transform().set_local_scale({1, 1, 1});
    transform().set_local_rotation({1, 0, 0, 0});
    transform().set_local_position({0, 0, 0});
}

void register_mesh_combiners(engine::TypeRegistry& reg) {
    reg.add<MeshCombiners>("MeshCombiners");
    reg.add<meshcombiner>("meshcombiner");
}

}  // namespace game
