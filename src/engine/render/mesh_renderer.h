// Mesh renderers: draw one procedural mesh, a custom mesh or a model with its materials.
//
// Materials are owned by value: changing one renderer's colour (a bay marking turning green)
// never changes another's. Procedural meshes have one surface, so materials()[0] is what is
// drawn; further entries are kept so code that walks a renderer's materials (mirrors handing
// out "_ReflectionTex") finds them all. A model (model.h) draws one part per material, part i
// with materials()[i]; the renderer's copies start as the file's materials.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/cull_grid.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"

namespace engine {

class MeshRenderer final : public Component {
public:
    MeshRenderer() = default;
    ~MeshRenderer() override;

    /// Drawn in shadows by renderers that cast them; kept for scene files. [Default: true]
    bool castShadows = true;

    // "box", "cylinder", "sphere", "plane", "cone", "capsule", "quad"; false (and unchanged)
    // for any other name.
    bool set_mesh(std::string_view name);
    void set_mesh(MeshKind kind);
    MeshKind mesh_kind() const { return kind_; }
    const char* mesh_name() const { return custom_ ? "custom" : mesh_kind_name(kind_); }
    // A mesh built by code (merged meshes); replaces the procedural one. nullptr restores it.
    // The data is never changed after this call: a new mesh is a new MeshData.
    void set_custom_mesh(std::shared_ptr<const MeshData> mesh);
    const std::shared_ptr<const MeshData>& custom_mesh() const { return custom_; }
    // For a model: its outline (bounds only); its geometry is in part_mesh().
    const MeshData& mesh_data() const {
        if (model_) return model_->outline;
        return custom_ ? *custom_ : procedural_mesh(kind_);
    }

    // A model drawn instead of the mesh, its materials copied into materials(); nullptr goes
    // back to the mesh (the materials stay as they are). A colour the scene gave this renderer
    // stays on the first material: one model serves cars of every paint.
    void set_model(std::shared_ptr<const Model> model);
    // The scene set the first material's colour ("color", "material" or "materials"), which a
    // model set after it keeps.
    void mark_painted() { painted_ = true; }
    const std::shared_ptr<const Model>& model() const { return model_; }
    // What is drawn: one part for a mesh, one per material for a model.
    size_t part_count() const { return model_ ? model_->parts.size() : 1; }
    const MeshData& part_mesh(size_t i) const { return model_ ? *model_->parts[i].mesh : mesh_data(); }

    // The first material (made when the list is empty).
    Material& material();
    std::vector<Material>& materials() { return materials_; }
    const std::vector<Material>& materials() const { return materials_; }
    void set_materials(std::vector<Material> m) { materials_ = std::move(m); }

    void on_enable() override;
    void on_disable() override;

    // Every renderer whose component is enabled on a live object, in no fixed order (one
    // leaving takes the last one's place).
    static const std::vector<MeshRenderer*>& all();
    // The same renderers by where they are, for culling.
    static CullGrid& grid();

private:
    friend class CullGrid;
    int registry_slot_ = -1;  // place in all(), -1 when not listed
    int cull_slot_ = -1;      // entry in grid(), -1 when not in it
    MeshKind kind_ = MeshKind::Box;
    std::shared_ptr<const MeshData> custom_;
    std::shared_ptr<const Model> model_;
    bool painted_ = false;
    std::vector<Material> materials_{1};
};

}  // namespace engine
