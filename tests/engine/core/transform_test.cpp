/*
 * Checks that world poses stay right when something changes in the parent chain after they were
 * read. For each case it builds a three-level chain and a separate object, reads the leaf's pose,
 * applies one change and reads again. The second read is compared with values found by other
 * routes: the world matrix for position and a product of local rotations for rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::EngineOptions;
using engine::SceneObject;

// The world rotation by the chain of local rotations, as an oracle that keeps nothing.
glm::quat chain_rotation(const SceneObject& o) {
    glm::quat q = o.transform().local_rotation();
    // Each parent multiplies from the left, giving root * middle * leaf; quaternion products
    // depend on order, so the walk upward must keep it.
    for (const SceneObject* p = o.parent(); p; p = p->parent()) q = p->transform().local_rotation() * q;
    return q;
}

// A child's world pose is kept between reads: whatever changes at it or above it after a read
// (a move, a turn, a scale, a new parent) shows in the next read.
TEST(TransformWorldPose, FollowsEveryChangeAtOrAboveAChildReadBefore) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the objects arrive as
        // parameters and the turn below spells out its axis.
        void (*act)(SceneObject& root, SceneObject& mid, SceneObject& leaf, SceneObject& other);
    };
    const glm::vec3 up(0, 1, 0);
    const Case cases[] = {
        {"root moved",
         [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) {
             r.transform().set_local_position({5, 0, -2});
         }},
        {"middle turned",
         [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) {
             m.transform().set_local_rotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
         }},
        {"root scaled",
         [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) {
             r.transform().set_local_scale({2, 1, 3});
         }},
        {"leaf moved",
         [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) {
             l.transform().set_local_position({0, 0, 3});
         }},
        {"leaf re-parented keeping its world pose",
         [](SceneObject&, SceneObject&, SceneObject& l, SceneObject& o) { l.set_parent(&o, true); }},
        {"leaf re-parented keeping its local pose",
         [](SceneObject&, SceneObject&, SceneObject& l, SceneObject& o) { l.set_parent(&o, false); }},
        {"leaf made a root",
         [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.set_parent(nullptr, false); }},
        {"middle re-parented",
         [](SceneObject&, SceneObject& m, SceneObject&, SceneObject& o) { m.set_parent(&o, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new engine per case keeps one case's change out of the next.
        Engine eng{EngineOptions{}};
        SceneObject* root = eng.create_object("Root");
        root->transform().set_local_position({1, 2, 3});
        root->transform().set_local_rotation(glm::angleAxis(0.5f, up));
        SceneObject* mid = eng.create_object("Mid", root);
        mid->transform().set_local_position({0, 1, 2});
        mid->transform().set_local_rotation(glm::angleAxis(-0.3f, glm::vec3(1, 0, 0)));
        SceneObject* leaf = eng.create_object("Leaf", mid);
        leaf->transform().set_local_position({1, 0, 0});
        SceneObject* other = eng.create_object("Other");
        other->transform().set_local_position({-4, 0, 7});
        other->transform().set_local_rotation(glm::angleAxis(2.0f, up));

        // This read and the rotation read after it fill the kept pose. Without them the later
        // reads would have nothing stale to return, and the test would prove little.
        const glm::vec3 before = leaf->transform().position();
        (void)leaf->transform().rotation();
        k.act(*root, *mid, *leaf, *other);

        // The leaf's origin taken through its matrix; w is 1 so that translation counts.
        const glm::vec3 want = glm::vec3(leaf->transform().local_to_world() * glm::vec4(0, 0, 0, 1));
        const glm::vec3 got = leaf->transform().position();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "axis " << i;
        const glm::quat wq = chain_rotation(*leaf), gq = leaf->transform().rotation();
        // q and -q are the same rotation, so the absolute dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(wq, gq)), 1.0f, 1e-5f);
        // The case really changed the pose (except the one that keeps it).
        if (std::string(k.name).find("world pose") == std::string::npos) {
            // Guards against a change that does nothing and so passes trivially. Turning the
            // middle by 1 rad, for instance, swings the leaf, one unit out, by 2 * sin(0.5), about
            // 0.96.
            EXPECT_GT(glm::distance(got, before), 1e-3f);
        }
    }
}

}  // namespace
