/*
 * Checks joints and the character controller in a running physics world. One test tows a trailer
 * and follows the gap at its hitch, one hangs a body from a fixed point and then lets it go, and
 * one moves a character by direct displacements against ground and wall. Joints are judged over
 * many engine frames, while the character's moves take effect within the call, after a single
 * frame has built the world.
 */
#include <gtest/gtest.h>

#include "../kit/test_car.h"
#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace {

using namespace engine;
using parkade_test::build_ground;
using parkade_test::build_test_car;
using parkade_test::yaw_degrees;

// Starts with an empty world; tests that need ground or a car build them.
class JointTest : public ::testing::Test {
protected:
    void SetUp() override { eng.add_module(&world); }
    // A 400 kg single-axle trailer behind the car, hitched 2.6 m ahead of its axle.
    SceneObject* trailer_behind(float car_z) {
        SceneObject* t = eng.create_object("Trailer");
        // 5 m behind the car's origin with the anchor 2.6 m forward puts the hitch 2.4 m behind
        // that origin, 0.3 m clear of the car's body, which ends at 2.1 m.
        t->transform().set_position({0, 0.55f, car_z - 5.0f});
        t->add_component<Rigidbody>()->mass = 400;
        auto* box = t->add_component<BoxCollider>();
        box->size = {1.6f, 0.6f, 2.4f};
        box->center = {0, 0.3f, 0};
        for (float x : {-0.8f, 0.8f}) {
            SceneObject* w = eng.create_object("TrailerWheel", t);
            w->transform().set_local_position({x, -0.1f, 0});
            w->add_component<WheelCollider>();
        }
        // Kept in the fixture and not yet connected: the caller joins it to the car's body.
        joint = t->add_component<ConfigurableJoint>();
        joint->anchor = {0, 0.1f, 2.6f};
        return t;
    }
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    ConfigurableJoint* joint = nullptr;
};

TEST_F(JointTest, TrailerStaysCoupledThroughATurn) {
    build_ground(eng);
    auto car = build_test_car(eng);
    SceneObject* trailer = trailer_behind(0);
    joint->set_connected_body(car.body);
    // The hitch point is stored in the car's own space before anything moves. Later each body
    // carries its copy of the point along, and the distance between the two is how far the joint
    // has given way.
    const glm::vec3 hitch_on_car =
        car.root->transform().inverse_transform_point(trailer->transform().transform_point(joint->anchor));
    float max_gap = 0.0f;
    for (int i = 0; i < 500; ++i) {
        // About two seconds straight ahead to get rolling, then eight seconds of steady right
        // turn.
        car.controller->move(0.6f, i > 100 ? 0.8f : 0.0f, false);
        eng.run_frame();
        const glm::vec3 a = trailer->transform().transform_point(joint->anchor);
        const glm::vec3 b = car.root->transform().transform_point(hitch_on_car);
        // The largest gap of the run counts, so a joint that tears open and closes again still
        // fails.
        max_gap = std::max(max_gap, glm::length(a - b));
    }
    EXPECT_TRUE(joint->is_built());
    EXPECT_LT(max_gap, 0.05f);
    EXPECT_GT(std::abs(yaw_degrees(*trailer)), 45.0f);               // it came round with the car
    EXPECT_LT(std::abs(trailer->transform().up().y - 1.0f), 0.05f);  // upright
}

TEST_F(JointTest, UnconnectedJointHoldsBodyInPlaceAndDisablingReleasesIt) {
    SceneObject* bob = eng.create_object("Bob");
    bob->add_component<Rigidbody>();
    bob->add_component<SphereCollider>();
    auto* j = bob->add_component<ConfigurableJoint>();
    // With no connected body the anchor is tied to a fixed point in the world. There is no ground
    // here, so only the joint can hold the body up.
    j->anchor = {0, 1, 0};  // hangs from a point 1 m above its centre
    for (int i = 0; i < 50; ++i) eng.run_frame();
    EXPECT_NEAR(bob->transform().position().y, 0.0f, 0.02f);
    j->set_enabled(false);
    for (int i = 0; i < 50; ++i) eng.run_frame();
    // One second of free fall is about 4.9 m, so 2 m is a clear sign of release.
    EXPECT_LT(bob->transform().position().y, -2.0f);
}

TEST_F(JointTest, CharacterWalksIntoWallSlidesAndStandsOnGround) {
    build_ground(eng);
    SceneObject* wall = eng.create_object("Wall");
    wall->transform().set_position({0, 1, 3});
    wall->add_component<BoxCollider>()->size = {10, 2, 1};  // near face at z = 2.5
    SceneObject* walker = eng.create_object("Walker");
    walker->transform().set_position({0, 3, 0});
    auto* cc = walker->add_component<CharacterController>();
    eng.run_frame();  // builds the world

    // move() takes a distance, not a speed: this one goes from y 3 to 2.5, with the capsule's
    // bottom still 1.5 m up.
    cc->move({0, -0.5f, 0});
    EXPECT_FALSE(cc->is_grounded());  // still in the air
    // Asks for far more than the room below; the ground ends the move.
    cc->move({0, -5, 0});
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(walker->transform().position().y, 1.0f, 0.05f);  // capsule bottom on y = 0

    cc->move({1, 0, 5});  // diagonally into the wall: stops at it, keeps the sideways part
    const glm::vec3 p = walker->transform().position();
    // The wall's near face less the capsule's radius of 0.5, so the centre stops at 2.
    EXPECT_NEAR(p.z, 2.5f - 0.5f, 0.05f);
    EXPECT_NEAR(p.x, 1.0f, 0.05f);
    // The last move had no downward part, yet the character must still count as standing.
    EXPECT_TRUE(cc->is_grounded());
}

}  // namespace
