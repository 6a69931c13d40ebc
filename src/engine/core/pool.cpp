/*
 * Serves small blocks from one free list per size class, and carves new ones off a 64 KiB chunk
 * when the list is empty. Freed blocks return to their list, while chunks are released only with
 * the pool. Blocks carry no header, so deallocate must be given the size that was passed to
 * allocate.
 */
#include "engine/core/pool.h"

#include <new>

namespace engine {

SmallObjectPool::~SmallObjectPool() {
    for (char* c : chunks_) ::operator delete(c);
}

void* SmallObjectPool::allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kMaxSize) return ::operator new(size);
    // Rounds up to 16-byte steps: 1 to 16 bytes give class 0, 17 gives class 1 and 1024 gives
    // class 63.
    const std::size_t cls = (size + kGranule - 1) / kGranule - 1;
    if (FreeNode* n = free_[cls]) {
        free_[cls] = n->next;
        return n;
    }
    const std::size_t bytes = (cls + 1) * kGranule;
    if (bump_left_ < bytes) {
        bump_ = static_cast<char*>(::operator new(kChunkBytes));
        bump_left_ = kChunkBytes;
        chunks_.push_back(bump_);
    }
    void* p = bump_;
    bump_ += bytes;
    bump_left_ -= bytes;
    return p;
}

void SmallObjectPool::deallocate(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kMaxSize) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = (size + kGranule - 1) / kGranule - 1;
    auto* n = static_cast<FreeNode*>(p);
    n->next = free_[cls];
    free_[cls] = n;
}

// Never destroyed: components may outlive static destruction order in tests and tools.
SmallObjectPool& component_pool() {
    static auto* p = new SmallObjectPool();
    return *p;
}

SmallObjectPool& object_pool() {
    static auto* p = new SmallObjectPool();
    return *p;
}

SmallObjectPool& routine_pool() {
    static auto* p = new SmallObjectPool();
    return *p;
}

}  // namespace engine
