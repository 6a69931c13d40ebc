// Mesh renderers: draw one procedural mesh (or a custom mesh) with its materials.
//
// Materials are owned by value: changing one renderer's colour (a bay marking turning green)
// never changes another's. Procedural meshes have one surface, so materials()[0] is what is
// drawn; further entries are kept so code that walks a renderer's materials (mirrors handing
// out "_ReflectionTex") finds them all.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/cull_grid.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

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
    const MeshData& mesh_data() const { return custom_ ? *custom_ : procedural_mesh(kind_); }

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
    std::vector<Material> materials_{1};
};

}  // namespace engine
