// Counts the heap allocations the calling thread makes.
//
// Under AddressSanitizer the sanitizer's allocator hook sees every allocation (malloc and
// operator new: our code, the standard library, SQLite, SDL) and its own checks stay intact.
// Without it, the global operator new (every form) is replaced by a counting version that
// forwards to malloc. Bullet's blocks come from the engine's pool (bullet_memory.h), which
// takes its chunks and large blocks with operator new: they count like any other, and
// bullet_allocations() tells how many of them were Bullet's.
//
//   test_support::AllocationCounter count;   // counts from zero
//   ... frames ...
//   EXPECT_EQ(count.allocations(), 0u);
#pragma once

#include <cstddef>

namespace test_support {

class AllocationCounter {
public:
    AllocationCounter();
    // Heap allocations this thread made since the counter was created, Bullet's included.
    std::size_t allocations() const;
    // Heap allocations the pool made for Bullet since then (any thread).
    std::size_t bullet_allocations() const;

private:
    std::size_t start_;
    std::size_t bullet_start_;
};

}  // namespace test_support
