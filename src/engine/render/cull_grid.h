// The culling grid: the bounding spheres of every enabled mesh renderer in a loose uniform
// grid over the ground plane (X and Z), so a camera tests the cells it may see and the
// spheres in those cells, not every renderer of the scene.
//
// Bounds follow the objects: whatever moved since the last refresh (Transform::moved(), a
// moved object moving its subtree) is put in its new place by refresh(), which the renderer
// calls before each view is culled. Insertion, removal and an update are constant time, so
// building and unloading a scene are linear in its renderers.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

namespace engine {

class MeshRenderer;
class SceneObject;

class CullGrid {
public:
    static constexpr float kCellSize = 32.0f;  // metres; spheres wider than a cell are kept apart

    void insert(MeshRenderer& r);
    void remove(MeshRenderer& r);
    // The renderer's sphere from its transform and mesh as they are now.
    void update(MeshRenderer& r);
    // Updates every renderer at or below a transform moved since the last refresh and clears
    // the moved list.
    void refresh();
    // Appends every renderer whose sphere is not wholly outside one of the six planes
    // ((n, d) with n pointing inside), in no fixed order. Returns how many spheres were tested.
    int query(const glm::vec4 (&planes)[6], std::vector<MeshRenderer*>& out) const;

    size_t size() const { return entries_.size(); }
    size_t cell_count() const { return cells_.size(); }

private:
    struct Entry {
        MeshRenderer* renderer;
        glm::vec3 center;
        float radius;
        int cell;  // -1: the list of large or unplaceable spheres
        int slot;  // place in its cell's list
    };
    struct Cell {
        // Loose bounds: grown by every sphere put in the cell, reset when it empties.
        glm::vec3 lo, hi;
        std::vector<int> entries;
    };
    void place(int index);
    void unplace(int index);
    void refresh_subtree(SceneObject& o);
    std::vector<int>& list_of(int cell) { return cell < 0 ? large_ : cells_[static_cast<size_t>(cell)].entries; }

    std::vector<Entry> entries_;
    std::vector<Cell> cells_;
    std::unordered_map<uint64_t, int> cell_of_key_;
    std::vector<int> large_;
};

}  // namespace engine
