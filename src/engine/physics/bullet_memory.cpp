#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PARKADE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARKADE_POOL_ASAN 1
#endif
#endif
#ifdef PARKADE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace engine::bullet_memory {
namespace {

constexpr std::size_t kAlign = 16;  // what Bullet asks for; a block's payload starts on it
constexpr int kClasses = 17;        // payloads of 16 B, 32 B, ... 1 MB
constexpr int kPresized = 14;       // classes up to 128 KB start with a chunk each
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
// The solver keeps several arrays that grow together with the contacts (constraints,
// friction, their orders): a chunk of a large size holds a block for each.
constexpr std::size_t kMinChunkBlocks = 4;
constexpr std::uint32_t kMagic = 0x42756c6cu;
constexpr std::uint32_t kLarge = 0xffffffffu;

// Sits just before every payload.
struct alignas(kAlign) Header {
    std::uint32_t size_class;  // kLarge: straight from the heap, `base` is what to free
    std::uint32_t magic;
    void* base;
};
static_assert(sizeof(Header) == kAlign);

struct FreeBlock {
    FreeBlock* next;
};

std::size_t payload_of(int c) {
    return std::size_t{16} << c;
}

struct Pool {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    std::vector<void*> chunks;  // kept for good: blocks are handed out again, never back
    std::size_t in_use = 0;
};

Pool& pool() {
    static Pool* p = new Pool();  // outlives every static Bullet object
    return *p;
}

std::atomic<std::size_t> g_heap{0};

void* heap(std::size_t bytes) {
    g_heap.fetch_add(1, std::memory_order_relaxed);
    return ::operator new (bytes, std::align_val_t{kAlign});
}

void poison(void* p, std::size_t n) {
#ifdef PARKADE_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}
void unpoison(void* p, std::size_t n) {
#ifdef PARKADE_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

// A new chunk of class `c` on its free list. Called with the lock held.
void grow(Pool& p, int c) {
    const std::size_t stride = sizeof(Header) + payload_of(c);
    const std::size_t count = std::max(kMinChunkBlocks, kChunkBytes / stride);
    auto* chunk = static_cast<unsigned char*>(heap(stride * count));
    p.chunks.push_back(chunk);
    for (std::size_t i = count; i-- > 0;) {
        unsigned char* block = chunk + i * stride;
        auto* h = reinterpret_cast<Header*>(block);
        h->size_class = static_cast<std::uint32_t>(c);
        h->magic = kMagic;
        h->base = nullptr;
        auto* f = reinterpret_cast<FreeBlock*>(block + sizeof(Header));
        f->next = p.free[c];
        p.free[c] = f;
        poison(block + sizeof(Header) + sizeof(FreeBlock), payload_of(c) - sizeof(FreeBlock));
    }
}

int class_of(std::size_t size) {
    for (int c = 0; c < kClasses; ++c) {
        if (size <= payload_of(c)) return c;
    }
    return -1;
}

void* allocate(std::size_t size, int alignment) {
    const int c = alignment <= static_cast<int>(kAlign) ? class_of(size) : -1;
    if (c < 0) {
        // Large or over-aligned: its own heap block with room to align the payload.
        const std::size_t align = std::max<std::size_t>(kAlign, static_cast<std::size_t>(alignment));
        auto* base = static_cast<unsigned char*>(heap(size + align + sizeof(Header)));
        auto address = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
        address = (address + align - 1) / align * align;
        auto* payload = reinterpret_cast<unsigned char*>(address);
        auto* h = reinterpret_cast<Header*>(payload - sizeof(Header));
        h->size_class = kLarge;
        h->magic = kMagic;
        h->base = base;
        return payload;
    }
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    if (!p.free[c]) grow(p, c);
    FreeBlock* f = p.free[c];
    unpoison(reinterpret_cast<unsigned char*>(f) + sizeof(FreeBlock), payload_of(c) - sizeof(FreeBlock));
    p.free[c] = f->next;
    ++p.in_use;
    return f;
}

void release(void* ptr) {
    if (!ptr) return;
    auto* h = reinterpret_cast<Header*>(static_cast<unsigned char*>(ptr) - sizeof(Header));
    if (h->magic != kMagic) std::terminate();  // not one of ours: freeing it would corrupt the heap
    if (h->size_class == kLarge) {
        h->magic = 0;
        ::operator delete (h->base, std::align_val_t{kAlign});
        return;
    }
    const int c = static_cast<int>(h->size_class);
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    auto* f = static_cast<FreeBlock*>(ptr);
    f->next = p.free[c];
    p.free[c] = f;
    --p.in_use;
    poison(static_cast<unsigned char*>(ptr) + sizeof(FreeBlock), payload_of(c) - sizeof(FreeBlock));
}

void* bullet_alloc(size_t size, int alignment) {
    return allocate(size, alignment);
}
void bullet_free(void* ptr) {
    release(ptr);
}

const bool g_installed_at_start = (install(), true);

}  // namespace

void install() {
    static const bool once = [] {
        Pool& p = pool();
        {
            // Every size up to 128 KB starts with a chunk (about 1.6 MB in all): an array of
            // Bullet's that outgrows its block in a busy frame (the solver's contact pool, an
            // island's manifold list) finds the next size waiting instead of asking the heap.
            const std::lock_guard<std::mutex> hold(p.lock);
            for (int c = 0; c < kPresized; ++c) grow(p, c);
        }
        btAlignedAllocSetCustomAligned(bullet_alloc, bullet_free);
        return true;
    }();
    (void)once;
    (void)g_installed_at_start;
}

std::size_t heap_allocations() {
    return g_heap.load(std::memory_order_relaxed);
}

std::size_t blocks_in_use() {
    Pool& p = pool();
    const std::lock_guard<std::mutex> hold(p.lock);
    return p.in_use;
}

}  // namespace engine::bullet_memory
