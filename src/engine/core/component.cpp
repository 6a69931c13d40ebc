/*
 * Carries out a component's changes of state: enabling, deferred destruction and routines. When
 * the object is live and active, set_enabled() delivers awake, on_enable and on_disable at once,
 * then tells the engine, which calls start() later. destroy() only marks and queues; the engine
 * delivers the last callbacks. Routines run in the engine's scheduler under the component's name
 * and are stopped when it is disabled.
 */
#include "engine/core/component.h"

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/pool.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {

Component::~Component() {
    HandleTable::remove(id_);
}

void* Component::operator new(std::size_t size) {
    return component_pool().allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    component_pool().deallocate(p, size);
}

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    Engine* e = object_ ? object_->engine() : nullptr;
    if (!e) {
        // Components live on objects of an engine's scenes; one without is a wiring fault.
        log::error("component '" + type_name() + "' reached its engine outside any engine's scene");
        std::abort();
    }
    return *e;
}

const std::string& Component::type_name() const {
    static const std::string unknown = "Component";
    return type_ ? type_->name : unknown;
}

bool Component::is_active_and_enabled() const {
    return enabled_ && object_ && object_->active_in_hierarchy() && !pending_destroy_;
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // While the object is not live or not active only the flag changes, and no callback runs here.
    if (!object_ || !object_->live_ || !object_->active_in_hierarchy()) return;
    Engine& e = engine();
    if (on) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        // awake() may itself call set_enabled(), so both flags are read again: a component that
        // turned itself off there gets no on_enable, and one already enabled there does not get it
        // twice.
        if (!enabled_called_ && enabled_) {
            enabled_called_ = true;
            on_enable();
            e.component_enabled(this);
        }
    } else if (enabled_called_) {
        enabled_called_ = false;
        e.scheduler().stop_all(this);
        on_disable();
    }
}

void Component::destroy() {
    if (pending_destroy_) return;
    pending_destroy_ = true;
    if (object_ && object_->engine()) object_->engine()->queue_destroy(this);
}

RoutineHandle Component::start_routine(Routine r) {
    // Like the engine it stands in for, a routine cannot start on a component that is off.
    if (!is_active_and_enabled()) return {};
    return engine().scheduler().start(this, std::move(r));
}

void Component::stop_routine(RoutineHandle h) {
    engine().scheduler().stop(h);
}

void Component::stop_all_routines() {
    engine().scheduler().stop_all(this);
}

RoutineHandle Component::invoke(std::function<void()> fn, float delay, float period) {
    return start_routine(invoke_routine(std::move(fn), delay, period));
}

// Arguments are taken by value because the coroutine outlives the call. A delay of 2 and a period
// of 0.5 call fn at about 2, 2.5 and 3 seconds; a period of 0 calls it once.
Routine Component::invoke_routine(std::function<void()> fn, float delay, float period) {
    co_await wait_seconds(delay);
    fn();
    while (period > 0.0f) {
        co_await wait_seconds(period);
        fn();
    }
}

}  // namespace engine
