// Bullet's heap, pooled: every block Bullet asks for through its allocator hooks comes from
// free lists of a few block sizes, filled a chunk at a time and never handed back, so a
// steady frame that builds and drops collision algorithms (two shapes meeting, a closest-point
// test between two compounds) takes nothing from the heap once the lists have grown to the
// game's high-water mark. Sizes go up in powers of two to 1 MB, and every size up to 128 KB
// starts with a chunk, so an array that grows to a new high mid-game finds its next block
// waiting. Blocks above 1 MB go to the heap directly.
//
// Installed before main (and by every PhysicsWorld, in case a Bullet object is made before
// that), before Bullet allocates anything, so no block is ever freed by another allocator.
#pragma once

#include <cstddef>

namespace engine::bullet_memory {

// Makes the pool Bullet's allocator (once; later calls do nothing).
void install();

// Blocks and chunks taken from the heap for Bullet so far, by every thread.
std::size_t heap_allocations();

// Blocks Bullet holds now.
std::size_t blocks_in_use();

}  // namespace engine::bullet_memory
