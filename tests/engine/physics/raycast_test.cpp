/*
 * Casts rays, line segments and box queries into small hand-placed scenes and checks which object
 * answers and how far away it is. The fixture registers a physics world with an engine, lines
 * boxes up along Z and runs one frame, so its tests query a world that has already been stepped
 * once. A test that changes layers runs another frame before casting, while hiding an object is
 * checked with no frame in between. The last test builds its own scene and asks which rigidbody an
 * oriented box overlaps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

// A row of 1 m boxes along +Z from the origin: Near (z 5, layer 8), a trigger (z 10),
// IgnoreMe (z 15, "Ignore Raycast"), Body with a child "Nose" (z 20), Far (z 5000).
class RaycastTest : public ::testing::Test {
protected:
    // Gravity is off so that Body stays put over any number of frames, and the trigger flag is set
    // before the first frame runs. Nose is centred at 20.5 - 0.75 = 19.75 and is 0.5 m deep, so it
    // spans 19.5 to 20 and covers the middle of Body's near face at 20.
    void SetUp() override {
        eng.add_module(&world);
        world.gravity = {0, 0, 0};
        box("Near", 5, 8);
        SceneObject* t = box("Zone", 10, 0);
        t->get_component<BoxCollider>()->isTrigger = true;
        box("IgnoreMe", 15, layers::kIgnoreRaycast);
        SceneObject* body = eng.create_object("Body");
        body->transform().set_position({0, 0, 20.5f});
        body->add_component<Rigidbody>()->useGravity = false;
        body->add_component<BoxCollider>();
        SceneObject* nose = eng.create_object("Nose", body);
        nose->transform().set_local_position({0, 0, -0.75f});
        nose->add_component<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        box("Far", 5000, 0);
        eng.run_frame();
    }
    // Takes z as the near face, not the centre: the 1 m box is centred half a metre further on, so
    // a ray from the origin along +Z meets it at exactly z.
    SceneObject* box(const char* name, float z, int layer) {
        SceneObject* o = eng.create_object(name);
        o->set_layer(layer);
        o->transform().set_position({0, 0, z + 0.5f});
        o->add_component<BoxCollider>();
        return o;
    }
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
};

TEST_F(RaycastTest, MaskTriggersAndLengthChooseTheHit) {
    const unsigned all = ~0u;
    // The default mask already leaves out the Ignore Raycast layer, so without layer 8 a ray
    // passes both Near and IgnoreMe and reaches Nose at 19.5.
    const unsigned no8 = layers::kDefaultRaycastMask & ~layers::bit(8);
    struct Case {
        const char* what;
        unsigned mask;
        bool triggers;
        float max_distance;
        const char* expect;  // nullptr: no hit
        float distance;
    };
    // Each distance is the near face of the first box the mask lets through. With layer 0 alone,
    // Near and IgnoreMe drop out, Zone is a trigger that was not asked for, and Nose comes before
    // Far.
    const Case cases[] = {
        {"default mask hits the first box", layers::kDefaultRaycastMask, false, INFINITY, "Near", 5},
        {"mask without layer 8 skips it", no8, false, INFINITY, "Nose", 19.5f},
        {"triggers only when asked", no8, true, INFINITY, "Zone", 10},
        {"Ignore Raycast hit with an explicit mask", all & ~layers::bit(8), false, INFINITY, "IgnoreMe", 15},
        {"too short reaches nothing", layers::kDefaultRaycastMask, false, 4.9f, nullptr, 0},
        {"only the far layer 0 box beyond the rest", layers::bit(0), false, INFINITY, "Nose", 19.5f},
        {"empty mask hits nothing", 0u, false, INFINITY, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // The direction has length 2 on purpose: distances must still come back in metres. If the
        // limit of 4.9 were scaled by the direction, the ray would reach 9.8 and wrongly hit Near
        // at 5.
        const bool got = world.raycast({0, 0, 0}, {0, 0, 2}, hit, c.max_distance, c.mask, c.triggers);
        if (!c.expect) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        ASSERT_NE(hit.object, nullptr);
        EXPECT_EQ(hit.object->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        // The normal faces back towards the ray's origin, hence -1 on Z.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
}

// The hit names the child that owns the collider, while its rigidbody is the one on the parent,
// since Nose has none of its own.
TEST_F(RaycastTest, ChildColliderOfBodyIsReportedAsItselfWithItsBody) {
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, layers::bit(0)));
    EXPECT_EQ(hit.object->name(), "Nose");
    ASSERT_NE(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.rigidbody->object().name(), "Body");
    EXPECT_EQ(hit.collider, hit.object->get_component<Collider>());
}

// A body's colliders each answer for their own object's layer, whatever the body's layer; a
// layer change counts from the next step on.
TEST_F(RaycastTest, EachColliderOfBodyAnswersForItsOwnLayer) {
    SceneObject* body = eng.find("Body");
    SceneObject* nose = body->find_child("Nose");
    struct Case {
        const char* what;
        int body_layer, nose_layer;
        unsigned mask;
        const char* expect;
        float distance;
    };
    // Rays start at z 12, past Near and Zone, so the expected values are 19.5 - 12 = 7.5 for Nose,
    // 20 - 12 = 8 for Body and 5000 - 12 = 4988 for Far. IgnoreMe still lies ahead, but its layer
    // is in none of these masks.
    const Case cases[] = {
        {"nose in the mask on a body outside it", 8, 0, layers::bit(0), "Nose", 7.5f},
        {"nose outside the mask lets the ray reach the body", 0, 8, layers::bit(0), "Body", 8.0f},
        {"only the nose in the mask", 0, 8, layers::bit(8), "Nose", 7.5f},
        {"both outside the mask", 8, 8, layers::bit(0), "Far", 4988.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both layers are set in every case, so no case inherits a layer from the one before.
        body->set_layer(c.body_layer);
        nose->set_layer(c.nose_layer);
        eng.run_frame();
        RaycastHit hit;
        ASSERT_TRUE(world.raycast({0, 0, 12}, {0, 0, 1}, hit, INFINITY, c.mask));
        EXPECT_EQ(hit.object->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 0.05f);
    }
}

TEST_F(RaycastTest, UnlimitedRayReachesFarAndLinecastStopsAtItsEnd) {
    RaycastHit hit;
    // From beyond the body, only Far lies ahead, 4970 m away.
    ASSERT_TRUE(world.raycast({0, 0, 30}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->name(), "Far");
    EXPECT_NEAR(hit.distance, 4970.0f, 0.05f);
    // The segment ends at z 4000, short of Far's face at 5000, although the unlimited ray above
    // hits it along the same line.
    EXPECT_FALSE(world.linecast({0, 0, 30}, {0, 0, 4000}, hit));
    ASSERT_TRUE(world.linecast({0, 0, 4}, {0, 0, 7}, hit));
    EXPECT_EQ(hit.object->name(), "Near");
}

// A zero direction cannot be normalised, and NaN makes ordinary comparisons false, so a plain
// length check may not catch it. The negative limit is tried with Near straight ahead, so a miss
// there comes from the limit alone.
TEST_F(RaycastTest, DegenerateInputHitsNothing) {
    RaycastHit hit;
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, NAN}, hit));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, -1.0f));
    EXPECT_FALSE(world.linecast({1, 1, 1}, {1, 1, 1}, hit));
}

// No frame runs between hiding and casting, so set_active itself has to take the collider out of
// the rays. Hiding Nose must leave its parent's own box in place, which the ray then meets at 20.
TEST_F(RaycastTest, DestroyedColliderIsGoneFromRaysAtOnce) {
    SceneObject* near = eng.find("Near");
    near->set_active(false);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->name(), "Nose");
    eng.find("Body")->find_child("Nose")->set_active(false);
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->name(), "Body");
    EXPECT_NEAR(hit.distance, 20.0f, 1e-3f);
}

}  // namespace

// Bodies a gap check sees: a dynamic car, a kinematic bus, a wall with no body, and a body
// that is only a trigger; 1 m boxes, the car on layer 9.
TEST(BodyInBox, FindsMovingBodiesInATurnedBoxAndNothingElse) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    eng.add_module(&world);
    world.gravity = {0, 0, 0};
    // Flags are set before the first frame, and the object is returned so that the caller can
    // still choose its layer. The kinematic flag counts only when a body is asked for.
    auto place = [&](const char* name, glm::vec3 at, bool body, bool kinematic, bool trigger) {
        SceneObject* o = eng.create_object(name);
        o->transform().set_position(at);
        if (body) o->add_component<Rigidbody>()->isKinematic = kinematic;
        o->add_component<BoxCollider>()->isTrigger = trigger;
        return o;
    };
    place("Car", {5, 0, 0}, true, false, false)->set_layer(9);
    place("Bus", {0, 0, 8}, true, true, false);
    place("Wall", {0, 0, 0}, false, false, false);
    place("Zone", {-5, 0, 0}, true, true, true);
    eng.run_frame();
    const Rigidbody* car = eng.find("Car")->get_component<Rigidbody>();
    // glm takes w first, so this is the identity rotation.
    const glm::quat square(1, 0, 0, 0);
    const glm::quat turned = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    struct Case {
        const char* what;
        glm::vec3 center, half;
        glm::quat rotation;
        unsigned mask;
        const Rigidbody* ignore;
        const char* expect;  // nullptr: none
    };
    // The plain cases overlap or miss by small amounts: a box centred at z 1 with half size 1
    // starts at 0 and cuts into Car, which ends at 0.5, while the one at 1.2 with half size 0.5
    // starts at 0.7. In the last case the strip's bounds run from about 4.2 to 8.8 in x and hold
    // Car, yet across the strip's thin axis Car's centre is 2.12 m away, more than the 0.71 + 0.2
    // needed to touch. Testing bounds alone would report Car.
    const Case cases[] = {
        {"a dynamic body", {5, 0, 1}, {1, 1, 1}, square, ~0u, nullptr, "Car"},
        {"a kinematic body", {0, 0, 9}, {1, 1, 1}, square, ~0u, nullptr, "Bus"},
        {"a collider without a body", {0, 0, 0}, {1, 1, 1}, square, ~0u, nullptr, nullptr},
        {"a body that is only a trigger", {-5, 0, 0}, {1, 1, 1}, square, ~0u, nullptr, nullptr},
        {"the ignored body", {5, 0, 0}, {1, 1, 1}, square, ~0u, car, nullptr},
        {"a layer left out of the mask", {5, 0, 0}, {1, 1, 1}, square, ~layers::bit(9), nullptr, nullptr},
        {"just beside the body", {5, 0, 1.2f}, {1, 1, 0.5f}, square, ~0u, nullptr, nullptr},
        {"a turned strip through the body", {5, 0, 0}, {0.2f, 1, 3}, turned, ~0u, nullptr, "Car"},
        {"a turned strip whose bounds hold the body but not the strip",
         {6.5f, 0, -1.5f},
         {0.2f, 1, 3},
         turned,
         ~0u,
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody* found = world.body_in_box(c.center, c.half, c.rotation, c.mask, c.ignore);
        if (!c.expect) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->object().name(), c.expect);
        }
    }
}
