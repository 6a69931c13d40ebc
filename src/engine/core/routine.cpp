/*
 * Runs coroutines from a table of reusable slots. Starting one takes over its frame and runs it to
 * its first wait, where the awaiter calls schedule to record the wait kind and wake time in the
 * promise. resume_phase later scans the table and resumes what is due, and a frame is destroyed
 * once it has finished or been stopped. Routines may start and stop others while they run, so a
 * slot is looked up again by index after each resume.
 */
#include "engine/core/routine.h"

#include "engine/core/component.h"
#include "engine/core/pool.h"

namespace engine {

void* Routine::promise_type::operator new(std::size_t size) {
    return routine_pool().allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    routine_pool().deallocate(frame, size);
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    Scheduler* s = h.promise().scheduler;
    s->schedule(h, kind, amount, std::move(until));
}

Scheduler::Scheduler() {
    slots_.reserve(1024);
    slots_.push_back(Slot{});  // index 0 unused: a default handle is empty
}

Scheduler::~Scheduler() {
    for (auto& s : slots_) {
        if (s.h) s.h.destroy();
    }
}

void Scheduler::schedule(Routine::Handle h, WaitKind kind, double amount, std::function<bool()> until) {
    auto& p = h.promise();
    p.wait = kind;
    p.until = std::move(until);
    switch (kind) {
        case WaitKind::GameTime:
            p.wake_at = game_time + amount;
            break;
        case WaitKind::RealTime:
            p.wake_at = real_time + amount;
            break;
        case WaitKind::NextFrame:
            // A wait begun in frame 10 is due from frame 11 on.
            p.wake_at = static_cast<double>(frame + 1);
            break;
        default:
            p.wake_at = 0.0;
            break;
    }
}

RoutineHandle Scheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    // Must be set before the first resume, because await_suspend reads it. The initial suspend
    // keeps the body from running before that.
    h.promise().scheduler = this;
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
        // Room on the free list for every slot, so releasing one never allocates.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& s = slots_[i];
    s.h = h;
    s.owner = owner;
    if (owner) ++owner->routines_;
    s.kill = false;
    s.started_frame = frame;
    ++live_;
    // Built before the resume: a routine that ends without waiting releases its slot at once, and
    // the handle returned is then already stale.
    RoutineHandle handle{i, s.generation};
    resume_slot(i);  // runs up to its first wait
    return handle;
}

void Scheduler::resume_slot(uint32_t i) {
    {
        Slot& s = slots_[i];
        s.running = true;
        s.h.promise().wait = WaitKind::None;
        Routine::Handle h = s.h;
        h.resume();
    }
    // The vector may have grown while the routine ran (it may start others).
    Slot& s = slots_[i];
    s.running = false;
    // The final suspend keeps a finished frame alive, so done() can still be asked and the frame
    // has to be destroyed explicitly.
    if (s.kill || s.h.done()) release_slot(i);
}

void Scheduler::release_slot(uint32_t i) {
    Slot& s = slots_[i];
    if (!s.h) return;
    s.h.destroy();
    s.h = {};
    if (s.owner) --s.owner->routines_;
    s.owner = nullptr;
    s.kill = false;
    ++s.generation;
    // Generation 0 marks an empty RoutineHandle, so a wrapped counter skips it.
    if (s.generation == 0) s.generation = 1;
    free_.push_back(i);
    --live_;
}

void Scheduler::stop(RoutineHandle h) {
    if (h.index == 0 || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    if (s.generation != h.generation || !s.h) return;
    // A frame must not be destroyed while it executes. A routine that stops itself is only marked,
    // runs on to its next suspension and is released by resume_slot.
    if (s.running) {
        s.kill = true;
    } else {
        release_slot(h.index);
    }
}

void Scheduler::stop_all(const Component* owner) {
    // Components are destroyed by the thousand when a scene goes: most own no routine and
    // must not cost a pass over every slot.
    if (owner && owner->routines_ == 0) return;
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // A null owner selects the routines that have no owner.
        if (!s.h || s.owner != owner) continue;
        if (s.running) {
            // Released when it returns; by then the owner may be gone, so it is let go now.
            s.kill = true;
            // The count drops here and the owner is cleared, so release_slot does not subtract the
            // same routine twice.
            if (s.owner) --s.owner->routines_;
            s.owner = nullptr;
        } else {
            release_slot(i);
        }
        if (owner && owner->routines_ == 0) return;
    }
}

bool Scheduler::running(RoutineHandle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return false;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation && s.h;
}

void Scheduler::resume_phase(WaitKind phase) {
    const size_t n = slots_.size();  // routines started during this phase wait for the next one
    for (uint32_t i = 1; i < n; ++i) {
        Slot& s = slots_[i];
        // A running slot is skipped because resuming a coroutine that is not suspended is
        // undefined behaviour.
        if (!s.h || s.running || s.kill) continue;
        auto& p = s.h.promise();
        bool due = false;
        switch (phase) {
            case WaitKind::GameTime:
                switch (p.wait) {
                    case WaitKind::GameTime:
                        // The tolerance absorbs rounding in a summed clock: ten steps of 0.1 from
                        // zero give 0.9999999999999999, which still ends a one-second wait.
                        due = game_time >= p.wake_at - 1e-9;
                        break;
                    case WaitKind::RealTime:
                        due = real_time >= p.wake_at - 1e-9;
                        break;
                    case WaitKind::NextFrame:
                        due = static_cast<double>(frame) >= p.wake_at;
                        break;
                    case WaitKind::Until:
                        // The predicate is polled once per pass of this phase until it returns
                        // true; an empty one counts as due.
                        due = !p.until || p.until();
                        break;
                    default:
                        break;
                }
                break;
            case WaitKind::FixedStep:
                due = p.wait == WaitKind::FixedStep;
                break;
            case WaitKind::EndOfFrame:
                due = p.wait == WaitKind::EndOfFrame;
                break;
            default:
                break;
        }
        if (due) resume_slot(i);
    }
}

}  // namespace engine
