/*
 * Keeps the list of enabled renderers and the shared culling grid in step with each renderer's
 * state. Enabling adds to both, disabling removes from both, and a change of shape updates the
 * grid because the bounds may differ.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<MeshRenderer*>& registry() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

// Leaves the list and grid if still enabled, so neither keeps a dangling pointer.
MeshRenderer::~MeshRenderer() {
    on_disable();
}

bool MeshRenderer::set_mesh(std::string_view name) {
    MeshKind k;
    if (!mesh_kind_from_name(name, k)) return false;
    set_mesh(k);
    return true;
}

void MeshRenderer::set_mesh(MeshKind kind) {
    kind_ = kind;
    // mesh_data() prefers the model, then the custom mesh, so both must go for `kind` to show.
    custom_.reset();
    model_.reset();
    grid().update(*this);
}

void MeshRenderer::set_custom_mesh(std::shared_ptr<const MeshData> mesh) {
    custom_ = std::move(mesh);
    model_.reset();
    grid().update(*this);
}

void MeshRenderer::set_model(std::shared_ptr<const Model> model) {
    model_ = std::move(model);
    if (model_) {
        custom_.reset();
        // Copied by value before clear() destroys it. A red painted renderer given white and black
        // parts ends up red and black.
        const Color paint = materials_.empty() ? Color::white() : materials_.front().color;
        materials_.clear();
        for (const ModelPart& p : model_->parts) materials_.push_back(p.material);
        if (painted_ && !materials_.empty()) materials_.front().color = paint;
    }
    grid().update(*this);
}

Material& MeshRenderer::material() {
    if (materials_.empty()) materials_.emplace_back();
    return materials_.front();
}

void MeshRenderer::on_enable() {
    if (registry_slot_ >= 0) return;
    auto& r = registry();
    registry_slot_ = static_cast<int>(r.size());
    r.push_back(this);
    grid().insert(*this);
}

void MeshRenderer::on_disable() {
    if (registry_slot_ < 0) return;
    auto& r = registry();
    // The last entry fills the gap: removing A from [A, B, C] gives [C, B], with C's slot now 0.
    // If this is the last entry it overwrites itself, so its slot is set to -1 only afterwards.
    MeshRenderer* last = r.back();
    r[static_cast<size_t>(registry_slot_)] = last;
    last->registry_slot_ = registry_slot_;
    r.pop_back();
    registry_slot_ = -1;
    grid().remove(*this);
}

CullGrid& MeshRenderer::grid() {
    static CullGrid g;
    return g;
}

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return registry();
}

}  // namespace engine
