// Counts the heap allocations the calling thread makes.
//
// Under AddressSanitizer the sanitizer's allocator hook sees every allocation (malloc and
// operator new: our code, the standard library, SQLite, SDL) and its own checks stay intact.
// Without it, the global operator new (every form) is replaced by a counting version that
// forwards to malloc. Either way Bullet's own allocator is hooked and counted apart: the
// first contact of two shapes builds its collision algorithm there, which is Bullet's cost,
// not a frame's.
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
    // Allocations this thread made since the counter was created, Bullet's left out.
    std::size_t allocations() const;
    // Allocations Bullet made on this thread since then.
    std::size_t bullet_allocations() const;

private:
    std::size_t start_;
    std::size_t bullet_start_;
};

}  // namespace test_support
