// Bullet's pooled heap: blocks of every size come back aligned and usable, freed blocks are
// handed out again, and a steady cycle of collision algorithms built and dropped (what a
// closest-point test of two compounds does every call) takes nothing from the heap.
#include "engine/physics/bullet_memory.h"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::bullet_memory::blocks_in_use;
using engine::bullet_memory::heap_allocations;

TEST(BulletMemory, BlocksOfEverySizeAreAlignedUsableAndReturned) {
    engine::bullet_memory::install();
    const std::size_t before = blocks_in_use();
    struct Case {
        std::size_t size;
        int alignment;
    };
    // Edges of the size classes, a block larger than the largest class, an over-aligned block.
    const Case cases[] = {{1, 16},      {16, 16}, {17, 16}, {4096, 16}, {4097, 16}, {1 << 20, 16}, {(1 << 20) + 1, 16},
                          {100000, 16}, {48, 64}, {0, 16}};
    std::vector<void*> held;
    for (const Case& c : cases) {
        void* p = btAlignedAlloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(c.alignment), 0u) << c.size;
        std::memset(p, 0xab, c.size);  // the whole payload is ours (ASan would object otherwise)
        held.push_back(p);
    }
    for (void* p : held) btAlignedFree(p);
    btAlignedFree(nullptr);
    EXPECT_EQ(blocks_in_use(), before);
}

TEST(BulletMemory, AFreedBlockIsHandedOutAgainWithoutTheHeap) {
    engine::bullet_memory::install();
    void* first = btAlignedAlloc(200, 16);
    btAlignedFree(first);
    const std::size_t heap = heap_allocations();
    void* again = btAlignedAlloc(180, 16);  // the same class
    EXPECT_EQ(again, first);
    EXPECT_EQ(heap_allocations(), heap);
    btAlignedFree(again);
}

TEST(BulletMemory, ClosestPointTestsOfTwoCompoundsTakeNothingFromTheHeapOnceWarm) {
    engine::PhysicsWorld physics;  // installs the pool, like the game
    btDiscreteDynamicsWorld& world = physics.bullet_world();
    btBoxShape box(btVector3(1, 0.5f, 2));
    btCompoundShape a, b;
    for (btCompoundShape* s : {&a, &b}) {
        s->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0)), &box);
        s->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)), &box);
    }
    btCollisionObject oa, ob;
    oa.setCollisionShape(&a);
    ob.setCollisionShape(&b);
    ob.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1.5f, 0, 0)));
    struct Sink : btCollisionWorld::ContactResultCallback {
        int points = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            ++points;
            return 0;
        }
    } sink;
    world.contactPairTest(&oa, &ob, sink);  // the lists grow to size here
    ASSERT_GT(sink.points, 0);
    const test_support::AllocationCounter count;
    for (int i = 0; i < 100; ++i) world.contactPairTest(&oa, &ob, sink);
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(count.bullet_allocations(), 0u);
}

}  // namespace
