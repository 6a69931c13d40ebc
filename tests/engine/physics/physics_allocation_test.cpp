// A steady physics step must not touch the heap: the game steps physics fifty times a second
// with a whole car park of traffic, and an allocation per step is a hitch waiting to happen.
//
// Counted on the test's own thread by the shared counter of the test binary.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace engine;

// Counts this thread's heap allocations, Bullet's included, from construction to stop().
class AllocationCount {
public:
    long stop() {
        if (!stopped_) seen_ = static_cast<long>(counter_.allocations());
        stopped_ = true;
        return seen_;
    }

private:
    test_support::AllocationCounter counter_;
    long seen_ = 0;
    bool stopped_ = false;
};

// Counts trigger stays, so the test knows the overlap path really ran while counting.
class StayCounter : public Component {
public:
    int stays = 0;
    void on_trigger_stay(Collider&) override { ++stays; }
};

// Everything one step of a creeping car touches: a ground slab, a car body with a child
// collider on four raycast wheels, a trigger bay it drives along, a crate resting on the
// ground (a contact pair with several points) and a body hanging under the car (write-back
// order by depth); and the casts game code makes between steps.
class PhysicsAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng.add_module(&world);
        SceneObject* ground = eng.create_object("Ground");
        ground->transform().set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->size = {200, 1, 200};

        car = eng.create_object("Car");
        car->transform().set_position({0, 0.55f, 0});
        car->add_component<Rigidbody>()->mass = 1200;
        auto* box = car->add_component<BoxCollider>();
        box->size = {1.8f, 0.6f, 4.2f};
        box->center = {0, 0.2f, 0};
        SceneObject* roof = eng.create_object("Roof", car);
        roof->transform().set_local_position({0, 0.7f, -0.3f});
        roof->add_component<BoxCollider>()->size = {1.6f, 0.5f, 2.0f};
        const glm::vec3 at[4] = {
            {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
        for (const glm::vec3& p : at) {
            SceneObject* w = eng.create_object("Wheel", car);
            w->transform().set_local_position(p);
            wheels.push_back(w->add_component<WheelCollider>());
        }
        SceneObject* tag = eng.create_object("Tag", car);
        tag->transform().set_local_position({0, 1.5f, 0});
        auto* tag_body = tag->add_component<Rigidbody>();
        tag_body->useGravity = false;
        tag_body->mass = 1;
        tag->add_component<SphereCollider>()->radius = 0.1f;

        SceneObject* bay = eng.create_object("Bay");
        bay->transform().set_position({0, 1, 10});
        auto* zone = bay->add_component<BoxCollider>();
        zone->size = {6, 3, 40};
        zone->isTrigger = true;
        bay_events = bay->add_component<StayCounter>();

        SceneObject* crate = eng.create_object("Crate");
        crate->transform().set_position({5, 0.5f, 0});
        crate->add_component<Rigidbody>()->mass = 20;
        crate->add_component<BoxCollider>();

        // Built, landed and settled: every list at its working size, and the crate asleep
        // (Bullet moves a body that stops into its resting tree once, which allocates a node).
        for (int i = 0; i < 150; ++i) step();
    }

    void step() {
        // Creeping keeps the car awake and its pose changing every step.
        for (WheelCollider* w : wheels) w->motor_torque = 100.0f;
        world.physics_step(eng, 0.02f);
        RaycastHit hit;
        const glm::vec3 nose = car->transform().transform_point({0, 0.3f, 2.2f});
        world.raycast(nose, car->transform().rotation() * glm::vec3(0, 0, 1), hit, 5.0f);
        world.linecast(nose + glm::vec3(0, 2, 0), nose - glm::vec3(0, 2, 0), hit);
    }

    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    SceneObject* car = nullptr;
    std::vector<WheelCollider*> wheels;
    StayCounter* bay_events = nullptr;
};

TEST_F(PhysicsAllocationTest, SteadyStepsOfCarInTriggerNeverAllocate) {
    for (WheelCollider* w : wheels) ASSERT_TRUE(w->is_grounded());
    const float z0 = car->transform().position().z;
    const int stays0 = bay_events->stays;

    AllocationCount count;
    for (int i = 0; i < 100; ++i) step();
    EXPECT_EQ(count.stop(), 0) << "heap allocations in 100 steps";

    // The steps did the work they are meant to: the car moved, and stayed in the bay.
    EXPECT_GT(car->transform().position().z, z0 + 0.5f);
    EXPECT_GE(bay_events->stays - stays0, 100);
}

// The counter itself, for C++ and for Bullet: without a working count the test above proves
// nothing. Bullet's blocks come from its pool, so only a block beyond the pool's sizes reaches
// the heap and counts.
TEST(PhysicsAllocationCounter, SeesNewAndBulletsHeapBlocks) {
    btAlignedFree(btAlignedAlloc(64, 16));  // the pool is up
    AllocationCount count;
    auto* v = new std::vector<int>(100);      // the vector and its buffer
    void* big = btAlignedAlloc(2 << 20, 16);  // beyond the pool: from the heap
    void* small = btAlignedAlloc(64, 16);     // handed out again by the pool
    const long seen = count.stop();
    btAlignedFree(small);
    btAlignedFree(big);
    delete v;
    EXPECT_EQ(seen, 3);
}

}  // namespace
