#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<MeshRenderer*>& registry() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

MeshRenderer::~MeshRenderer() {
    std::erase(registry(), this);
}

bool MeshRenderer::set_mesh(std::string_view name) {
    MeshKind k;
    if (!mesh_kind_from_name(name, k)) return false;
    set_mesh(k);
    return true;
}

void MeshRenderer::set_custom_mesh(std::shared_ptr<const MeshData> mesh) {
    custom_ = std::move(mesh);
}

Material& MeshRenderer::material() {
    if (materials_.empty()) materials_.emplace_back();
    return materials_.front();
}

void MeshRenderer::on_enable() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void MeshRenderer::on_disable() {
    std::erase(registry(), this);
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return registry();
}

}  // namespace engine
