/*
 * Counts the heap allocations the current thread makes, so a test can measure a stretch of code.
 * In an ordinary build the replaced global operator new forms bump a thread-local counter and take
 * memory from the C heap; under AddressSanitizer its malloc hooks bump the same counter and the
 * operators stay untouched. An AllocationCounter records the running totals when constructed and
 * later reports the difference, so nothing is ever reset and counters can nest.
 */
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

#include "engine/physics/bullet_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define PARKADE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARKADE_ASAN 1
#endif
#endif

namespace {

// Per thread, so the audio thread or a driver's worker never shows up in a frame's count.
thread_local std::size_t t_allocations = 0;

void count_allocation() {
    ++t_allocations;
}

#ifdef PARKADE_ASAN
void on_malloc(const volatile void*, std::size_t) {
    count_allocation();
}
void on_free(const volatile void*) {}
#endif

}  // namespace

#ifdef PARKADE_ASAN

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
// Runs during static initialisation, so the hooks are in place before a test body starts.
const bool g_hooked = [] {
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    return true;
}();
}  // namespace

#else

namespace {

const bool g_hooked = true;

void* counted_malloc(std::size_t size) {
    count_allocation();
    // malloc(0) may return null, which operator new would take for exhaustion and throw, so an
    // empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* counted_aligned(std::size_t size, std::size_t alignment) {
    count_allocation();
    // aligned_alloc wants the size to be a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // With alignment 16, size 20 rounds to 35 / 16 * 16 = 32; size 0 rounds to 0 and takes 16
    // instead.
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new(std::size_t size, std::align_val_t al) {
    if (void* p = counted_aligned(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) {
    if (void* p = counted_aligned(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
// Every delete form can use free, because both malloc and aligned_alloc return blocks it accepts.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#endif

namespace test_support {

AllocationCounter::AllocationCounter()
    : start_((static_cast<void>(g_hooked), t_allocations)), bullet_start_(engine::bullet_memory::heap_allocations()) {}

// Call this on the thread that constructed the counter: start_ came from that thread's own total.
std::size_t AllocationCounter::allocations() const {
    return t_allocations - start_;
}

std::size_t AllocationCounter::bullet_allocations() const {
    return engine::bullet_memory::heap_allocations() - bullet_start_;
}

}  // namespace test_support
