/*
 * Finds the mesh renderers that may be visible by sorting their bounding spheres into square cells
 * on the x-z plane. Entries sit in one packed array; each renderer knows its entry's index, and
 * each entry knows its cell and its position in that cell's list, so removal needs no search.
 * Those links must change together. Moved objects are re-placed by refresh(), which has to run
 * before query() for the result to match their new positions.
 */
#include "engine/render/cull_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

constexpr float kHuge = std::numeric_limits<float>::max();
// Cell coordinates beyond this go to the large list (far-off or broken positions).
constexpr float kMaxCellCoord = 1 << 20;
// Room each cell's list starts with (1 KB): a few buildings and the cars of a queue that
// bunches there at a red light, so a busy street seldom grows its list mid-game.
constexpr size_t kCellReserve = 256;

// The planes need unit normals pointing inwards, as the result is compared with a radius: with r =
// 2, a centre 1.5 behind a plane still passes and one 2.5 behind fails.
bool sphere_inside(const glm::vec4 (&planes)[6], const glm::vec3& c, float r) {
    for (const auto& p : planes) {
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
}

bool box_inside(const glm::vec4 (&planes)[6], const glm::vec3& lo, const glm::vec3& hi) {
    for (const auto& p : planes) {
        // The corner farthest along the plane's normal; if even that one is behind the plane, the
        // whole box is. For normal (1, 0, 0) it takes hi.x.
        const glm::vec3 far_corner(p.x > 0 ? hi.x : lo.x, p.y > 0 ? hi.y : lo.y, p.z > 0 ? hi.z : lo.z);
        if (glm::dot(glm::vec3(p), far_corner) + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace

void CullGrid::insert(MeshRenderer& r) {
    if (r.cull_slot_ >= 0) return;
    r.cull_slot_ = static_cast<int>(entries_.size());
    // Slot -1 marks the entry as being in no list yet, so update() places it without unplacing it
    // first.
    entries_.push_back({&r, glm::vec3(0), 0.0f, -1, -1});
    update(r);
}

void CullGrid::remove(MeshRenderer& r) {
    const int index = r.cull_slot_;
    if (index < 0) return;
    unplace(index);
    r.cull_slot_ = -1;
    const int last = static_cast<int>(entries_.size()) - 1;
    // Fills the hole with the last entry, then corrects both references to its old index. Removing
    // 1 of 5 entries moves entry 4 to 1, and the list that held 4 must now hold 1.
    if (index != last) {
        Entry& moved = entries_[static_cast<size_t>(index)];
        moved = entries_[static_cast<size_t>(last)];
        moved.renderer->cull_slot_ = index;
        list_of(moved.cell)[static_cast<size_t>(moved.slot)] = index;
    }
    entries_.pop_back();
}

void CullGrid::update(MeshRenderer& r) {
    const int index = r.cull_slot_;
    if (index < 0) return;
    Entry& e = entries_[static_cast<size_t>(index)];
    const MeshData& data = r.mesh_data();
    const Transform& t = r.object().transform();
    const glm::vec3 s = glm::abs(t.lossy_scale());
    e.center = t.transform_point(data.bounds_center);
    // The largest axis keeps the sphere around an unevenly scaled mesh: radius 2 at scale (1, -3,
    // 2) becomes 6.
    e.radius = data.bounds_radius * std::max({s.x, s.y, s.z});
    if (e.slot >= 0) unplace(index);
    place(index);
}

void CullGrid::place(int index) {
    Entry& e = entries_[static_cast<size_t>(index)];
    const float fx = std::floor(e.center.x / kCellSize), fz = std::floor(e.center.z / kCellSize);
    // NaN fails these comparisons, so a broken position is kept out of the integer casts below,
    // where it would be undefined.
    const bool placeable = std::isfinite(e.radius) && e.radius <= kCellSize && std::abs(fx) < kMaxCellCoord &&
                           std::abs(fz) < kMaxCellCoord && std::isfinite(e.center.y);
    e.cell = -1;
    if (placeable) {
        const auto ix = static_cast<uint32_t>(static_cast<int32_t>(fx));
        const auto iz = static_cast<uint32_t>(static_cast<int32_t>(fz));
        // Going through uint32_t stops a negative coordinate from spreading its sign over the
        // other half: cell (-1, 2) gives 0xFFFFFFFF00000002.
        const uint64_t key = (static_cast<uint64_t>(ix) << 32) | iz;
        auto [it, added] = cell_of_key_.try_emplace(key, static_cast<int>(cells_.size()));
        if (added) {
            cells_.push_back({glm::vec3(kHuge), glm::vec3(-kHuge), {}});
            cells_.back().entries.reserve(kCellReserve);
        }
        e.cell = it->second;
        Cell& c = cells_[static_cast<size_t>(e.cell)];
        // The centre alone picks the cell, so spheres may overhang it; the box covers their full
        // extent. It is not shrunk when one leaves, only reset once the cell is empty.
        c.lo = glm::min(c.lo, e.center - glm::vec3(e.radius));
        c.hi = glm::max(c.hi, e.center + glm::vec3(e.radius));
    }
    std::vector<int>& list = list_of(e.cell);
    // Lamps and brake lights switch on and off all game and cars drive from cell to cell, so
    // a full list grows by more than doubling: steady frames then rarely allocate.
    if (list.size() == list.capacity()) list.reserve(2 * list.size() + kCellReserve);
    e.slot = static_cast<int>(list.size());
    list.push_back(index);
}

void CullGrid::unplace(int index) {
    Entry& e = entries_[static_cast<size_t>(index)];
    std::vector<int>& list = list_of(e.cell);
    const int last = list.back();
    // The list's last index takes the freed position. When the entry is itself the last, this
    // changes nothing, and its slot is cleared at the end.
    list[static_cast<size_t>(e.slot)] = last;
    entries_[static_cast<size_t>(last)].slot = e.slot;
    list.pop_back();
    if (e.cell >= 0 && list.empty()) {
        Cell& c = cells_[static_cast<size_t>(e.cell)];
        // An inverted box, so the next sphere placed here sets both corners by itself.
        c.lo = glm::vec3(kHuge);
        c.hi = glm::vec3(-kHuge);
    }
    e.slot = -1;
}

void CullGrid::refresh_subtree(SceneObject& o) {
    for (const auto& c : o.components()) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->cull_slot_ >= 0) update(*r);
    }
    // Children move with their parent, so their renderers need new spheres too.
    for (const auto& child : o.children()) refresh_subtree(*child);
}

void CullGrid::refresh() {
    for (Transform* t : Transform::moved()) refresh_subtree(t->object());
    Transform::clear_moved();
}

int CullGrid::query(const glm::vec4 (&planes)[6], std::vector<MeshRenderer*>& out) const {
    int tested = 0;
    auto test = [&](int index) {
        const Entry& e = entries_[static_cast<size_t>(index)];
        ++tested;
        if (sphere_inside(planes, e.center, e.radius)) out.push_back(e.renderer);
    };
    // Entries of the large list have no cell box to reject them together, so each is tested on
    // every query.
    for (int index : large_) test(index);
    for (const Cell& c : cells_) {
        if (c.entries.empty() || !box_inside(planes, c.lo, c.hi)) continue;
        for (int index : c.entries) test(index);
    }
    // Counts the spheres tested, not the renderers found; `out` is appended to and not cleared.
    return tested;
}

}  // namespace engine
