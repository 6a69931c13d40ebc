// What is drawn is what is hit: every prop a level or pack scene places stands on colliders
// whose bounds are those of its drawn parts, within 3 cm on every side. A prop drawn without
// a collider (the car passes through it) or with its collider beside or above its picture (hits
// the player cannot see) fails here, and so does a model that no longer fits the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"
#include "tests/e2e/game_run.h"

namespace {

struct Box {
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{std::numeric_limits<float>::lowest()};
    bool empty() const { return lo.x > hi.x; }
    void grow(const glm::vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    void grow(const Box& b) {
        if (b.empty()) return;
        grow(b.lo);
        grow(b.hi);
    }
};

Box corners(const glm::mat4& m, const glm::vec3& lo, const glm::vec3& hi) {
    Box b;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        b.grow(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
    return b;
}

// The world bounds of one solid collider; empty for triggers and the ground plane.
Box collider_bounds(const engine::Collider& c) {
    if (c.is_trigger()) return {};
    const glm::mat4 m = c.object().transform().local_to_world();
    if (const auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) {
        return corners(m, c.center - b->size * 0.5f, c.center + b->size * 0.5f);
    }
    if (const auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) {
        return corners(m, c.center - glm::vec3(s->radius), c.center + glm::vec3(s->radius));
    }
    if (const auto* k = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        glm::vec3 half(k->radius);
        half[std::clamp(k->direction, 0, 2)] = k->height * 0.5f;
        return corners(m, c.center - half, c.center + half);
    }
    if (const auto* mc = dynamic_cast<const engine::MeshCollider*>(&c)) {
        if (mc->mesh == "box") return corners(m, c.center - glm::vec3(0.5f), c.center + glm::vec3(0.5f));
        Box b;
        for (const glm::vec3& v : mc->vertices) b.grow(glm::vec3(m * glm::vec4(v + c.center, 1.0f)));
        return b;
    }
    return {};
}

Box mesh_bounds(const engine::MeshRenderer& r) {
    const glm::mat4 m = r.object().transform().local_to_world();
    Box b;
    // Every part: a model draws one mesh per material.
    for (size_t i = 0; i < r.part_count(); ++i) {
        for (const engine::MeshVertex& v : r.part_mesh(i).vertices) b.grow(glm::vec3(m * glm::vec4(v.position, 1.0f)));
    }
    return b;
}

// A prop stands up from the ground when one of its drawn parts does; its paint (flat parts on
// the ground: bay lines, markings, the ground's own slabs) is walked over and not part of its
// shape. A piece with no standing part (a guide arrow floating over the bay) is not in the way.
bool flat_paint(const Box& b) {
    return b.lo.y < 0.05f && b.hi.y < 0.04f;
}
bool stands(const Box& b) {
    return b.lo.y < 0.05f && b.hi.y >= 0.04f;
}

struct PropShape {
    bool standing = false;
    Box drawn, solid;
};

PropShape shape_of(engine::SceneObject& root) {
    PropShape s;
    std::vector<engine::SceneObject*> todo{&root};
    while (!todo.empty()) {
        engine::SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->active_self()) continue;
        for (const auto& c : o->components()) {
            if (const auto* r = dynamic_cast<const engine::MeshRenderer*>(c.get())) {
                const Box b = mesh_bounds(*r);
                s.standing = s.standing || stands(b);
                if (!flat_paint(b)) s.drawn.grow(b);
            } else if (const auto* col = dynamic_cast<const engine::Collider*>(c.get())) {
                s.solid.grow(collider_bounds(*col));
            }
        }
        for (const auto& child : o->children()) todo.push_back(child.get());
    }
    return s;
}

// The props of a pack scene: every piece a level lays out (its bay, obstacles, props and
// structure) and the scenery round the levels, as placed (a stretched wall with its stretch).
bool prop_group(const std::string& name) {
    for (const char* group : {"Obstacles", "Props", "Structure", "Park", "Ground", "Desert"}) {
        if (name == group) return true;
    }
    return false;
}

void collect_props(engine::SceneObject& o, std::vector<engine::SceneObject*>& out) {
    for (const auto& child : o.children()) {
        if (prop_group(o.name()) || child->name() == "Bay") {
            out.push_back(child.get());
        } else {
            collect_props(*child, out);
        }
    }
}

TEST(PropColliders, EveryPlacedPropIsHitWhereItIsDrawn) {
    game::register_game_types();
    engine::SceneLoader loader(e2e::content_dir());
    int checked = 0;
    for (const char* scene : {"Baslangic", "2", "3", "4", "5", "Day_ZamanaKarsi", "z", "Day_Car"}) {
        std::string error;
        auto built = loader.build_scene(loader.scene_path(scene), scene, -1, error);
        ASSERT_NE(built, nullptr) << error;
        std::vector<engine::SceneObject*> props;
        for (const auto& root : built->roots()) collect_props(*root, props);
        for (engine::SceneObject* prop : props) {
            const PropShape s = shape_of(*prop);
            if (!s.standing) continue;
            ++checked;
            const std::string name = std::string(scene) + ": " + prop->path();
            if (s.solid.empty()) {
                ADD_FAILURE() << name
                              << " stands up from the ground but has no solid collider: the car drives through it";
                continue;
            }
            const char* axes = "xyz";
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(s.solid.lo[k], s.drawn.lo[k], 0.03f) << name << ": collider's low " << axes[k] << " side";
                EXPECT_NEAR(s.solid.hi[k], s.drawn.hi[k], 0.03f) << name << ": collider's high " << axes[k] << " side";
            }
        }
    }
    // Every level's bay and obstacles, and the scenery round them.
    EXPECT_GE(checked, 500) << "the props were not found";
}

}  // namespace
