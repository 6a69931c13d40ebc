// A small-object pool with size classes, for components and scene objects.
//
// Components of one scene are created together and updated together: allocating them from
// their own pool keeps them next to each other in memory, so a frame's update pass walks
// contiguous memory instead of hopping between unrelated heap blocks. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SmallObjectPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxSize = 1024;  // larger blocks go to the global heap
    static constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

    SmallObjectPool() { chunks_.reserve(256); }  // the list of chunks grows in no game frame
    ~SmallObjectPool();
    SmallObjectPool(const SmallObjectPool&) = delete;
    SmallObjectPool& operator=(const SmallObjectPool&) = delete;

    void* allocate(std::size_t size);
    void deallocate(void* p, std::size_t size) noexcept;

private:
    struct FreeNode {
        FreeNode* next;
    };
    static constexpr std::size_t kClasses = kMaxSize / kGranule;
    FreeNode* free_[kClasses] = {};
    char* bump_ = nullptr;
    std::size_t bump_left_ = 0;
    std::vector<char*> chunks_;
};

SmallObjectPool& component_pool();
SmallObjectPool& object_pool();
SmallObjectPool& routine_pool();  // coroutine frames

}  // namespace engine
