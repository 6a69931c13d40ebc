/*
 * Two components that merge child meshes are tested by comparing the geometry before and after.
 * MeshCombiners is checked for one mesh per material with every vertex staying where it was in the
 * world. The meshcombiner component runs on a key in developer mode, and its test looks at the
 * reset transform and the collider's data. A frame has to run after adding a component or holding
 * the key before results are read.
 */
#include "game/settings/mesh_combiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "settings_fixture.h"

namespace game::test {
namespace {

using engine::Color;

class Combining : public SettingsTest {
protected:
    // A root away from the origin, turned and scaled, with four boxes in two colours below it
    // (one nested a level deeper) and one hidden box that must be left out.
    engine::SceneObject* props() {
        // The offset, turn and scale make errors in the space conversion visible: D at local (0,
        // 1, 0) stands at world (10, 2, -4), so vertices merged in the wrong space would land
        // elsewhere.
        engine::SceneObject* root = eng.create_object("Props");
        root->transform().set_position({10, 0, -4});
        root->transform().set_euler_angles({0, 90, 0});
        root->transform().set_local_scale({2, 2, 2});
        auto box = [&](const char* name, glm::vec3 pos, Color c, engine::SceneObject* parent) {
            engine::SceneObject* o = eng.create_object(name, parent);
            o->transform().set_local_position(pos);
            auto* r = o->add_component<engine::MeshRenderer>();
            r->material().color = c;
            return o;
        };
        box("A", {1, 0, 0}, Color{1, 0, 0, 1}, root);
        engine::SceneObject* b = box("B", {-1, 0, 0}, Color{0, 0, 1, 1}, root);
        box("C", {0, 0, 2}, Color{1, 0, 0, 1}, b);
        box("D", {0, 1, 0}, Color{0, 0, 1, 1}, root);
        box("Hidden", {0, 5, 0}, Color{1, 0, 0, 1}, root)->set_active(false);
        return root;
    }
    // World positions of every vertex drawn by visible renderers.
    std::vector<glm::vec3> drawn_vertices() {
        std::vector<glm::vec3> out;
        for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
            // Skips the Hidden box, and after a merge also the parts that were switched off, so
            // nothing is counted twice.
            if (!r->is_active_and_enabled()) continue;
            for (const auto& v : r->mesh_data().vertices) out.push_back(r->transform().transform_point(v.position));
        }
        return out;
    }
    // Merging changes the vertex order and adds small float errors, so both lists are rounded to
    // 0.001 and sorted before comparing. Rounding comes first, since tiny differences could
    // otherwise change the sort order. Repeated points still count, and the by-value parameters
    // leave the caller's lists alone.
    static bool same_points(std::vector<glm::vec3> a, std::vector<glm::vec3> b) {
        auto less = [](const glm::vec3& x, const glm::vec3& y) {
            return x.x != y.x ? x.x < y.x : x.y != y.y ? x.y < y.y : x.z < y.z;
        };
        auto round = [](std::vector<glm::vec3>& v) {
            for (auto& p : v) p = glm::round(p * 1000.0f) / 1000.0f;
        };
        round(a);
        round(b);
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        return a == b;
    }
};

TEST_F(Combining, ChildrenMergeIntoOneMeshPerMaterialDrawnWhereThePartsStood) {
    engine::SceneObject* root = props();
    frames();
    // Taken before the component is added, while the four separate boxes still draw themselves.
    const std::vector<glm::vec3> before = drawn_vertices();
    root->add_component<MeshCombiners>();
    frames();

    std::vector<engine::MeshRenderer*> visible;
    for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
        if (r->is_active_and_enabled()) visible.push_back(r);
    }
    ASSERT_EQ(visible.size(), 2u);  // red and blue
    EXPECT_EQ(&visible[0]->object(), root);
    EXPECT_EQ(visible[0]->materials().front().color.r, 1.0f);
    EXPECT_EQ(visible[1]->materials().front().color.b, 1.0f);
    // A and C are the red parts, so two boxes' worth of vertices is expected. A third would mean
    // that Hidden had been merged too.
    EXPECT_EQ(visible[0]->mesh_data().vertices.size(),
              2 * engine::procedural_mesh(engine::MeshKind::Box).vertices.size());
    EXPECT_TRUE(same_points(before, drawn_vertices()));
    EXPECT_FALSE(root->find_child("A")->active_self());
    // The root carries a merged mesh, so hiding it along with its parts would make everything
    // vanish.
    EXPECT_TRUE(root->active_self());
}

TEST_F(Combining, TheDeveloperKeyMergesResetsTheTransformAndFeedsTheCollider) {
    struct Case {
        bool dev;
        bool merged;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // The developer flag is an engine option given at construction, so each case builds its
        // own engine.
        engine::Engine dev_engine{engine::EngineOptions{.fixed_dt = 0.02f, .dev = c.dev}};
        dev_engine.set_prefs(&prefs);
        engine::ScriptedInput input;
        dev_engine.add_module(&input);
        engine::SceneObject* root = dev_engine.create_object("Props");
        root->transform().set_position({3, 0, 1});
        engine::SceneObject* a = dev_engine.create_object("A", root);
        a->transform().set_local_position({1, 0, 0});
        a->add_component<engine::MeshRenderer>();
        auto* collider = root->add_component<engine::MeshCollider>();
        root->add_component<meshcombiner>();
        // This frame lets the components start before the key goes down.
        dev_engine.run_frame();
        input.hold(engine::Key::J);
        dev_engine.run_frame();
        EXPECT_EQ(!a->active_self(), c.merged) << "dev " << c.dev;
        if (c.merged) {
            EXPECT_EQ(root->transform().position(), glm::vec3(0));
            ASSERT_FALSE(collider->vertices.empty());
            // The collider must hold exactly one box, the only part below the root.
            EXPECT_EQ(collider->triangles.size(), engine::procedural_mesh(engine::MeshKind::Box).indices.size());
            // The box stood at x 4 (3 + 1): its vertices now sit there in the reset object's frame.
            float min_x = 1e9f;
            for (const auto& v : collider->vertices) min_x = std::min(min_x, v.x);
            // The box reaches 0.5 to each side of its centre, so its left face is at 4 - 0.5 =
            // 3.5.
            EXPECT_NEAR(min_x, 3.5f, 1e-4f);
        }
        // The input is declared after the engine and is destroyed first, so it has to be taken out
        // before the engine is left with a dangling pointer.
        dev_engine.remove_module(&input);
    }
}

}  // namespace
}  // namespace game::test
