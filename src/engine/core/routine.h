// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine FinishSequence() {
//       co_await engine::wait_seconds(4);      // game time: stops while the game speed is 0
//       co_await engine::wait_end_of_frame();
//   }
//   start_routine(FinishSequence());
//
// A routine runs synchronously up to its first wait when it is started. It stops when its
// component is disabled or destroyed, or when stopped through its handle. Awaiters read the
// engine clock sampled once per frame.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Scheduler;

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, FixedStep, EndOfFrame, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wake_at = 0.0;
        std::function<bool()> until;
        Scheduler* scheduler = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
        // Frames come from a pool: a routine started in a steady frame (a countdown, a
        // cool-down) reuses the memory of one that ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Handle to a started routine; stale once the routine ends.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0.0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter wait_seconds(double game_seconds) {
    return {WaitKind::GameTime, game_seconds, {}};
}
inline detail::WaitAwaiter wait_seconds_realtime(double seconds) {
    return {WaitKind::RealTime, seconds, {}};
}
inline detail::WaitAwaiter wait_next_frame() {
    return {WaitKind::NextFrame, 0.0, {}};
}
inline detail::WaitAwaiter wait_fixed_update() {
    return {WaitKind::FixedStep, 0.0, {}};
}
inline detail::WaitAwaiter wait_end_of_frame() {
    return {WaitKind::EndOfFrame, 0.0, {}};
}
inline detail::WaitAwaiter wait_until(std::function<bool()> pred) {
    return {WaitKind::Until, 0.0, std::move(pred)};
}

// Runs every routine of the engine. Phases are resumed by the frame loop.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle start(Component* owner, Routine routine);
    void stop(RoutineHandle h);
    void stop_all(const Component* owner);
    bool running(RoutineHandle h) const;
    size_t count() const { return live_; }

    // Clocks the awaiters compare against (set by the frame loop once per frame).
    double game_time = 0.0;
    double real_time = 0.0;
    uint64_t frame = 0;

    void resume_phase(WaitKind phase);  // GameTime covers GameTime, RealTime, NextFrame, Until
    void schedule(Routine::Handle h, WaitKind kind, double amount, std::function<bool()> until);

private:
    struct Slot {
        Routine::Handle h;
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint64_t started_frame = 0;
        bool running = false;  // inside resume()
        bool kill = false;     // stop requested while running
    };
    void resume_slot(uint32_t i);
    void release_slot(uint32_t i);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace engine
