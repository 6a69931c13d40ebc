// Components: behaviour attached to a scene object. Override only the callbacks you need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Engine;
class Collider;    // physics
struct Collision;  // physics
class Camera;      // render
struct TypeInfo;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come from their own pool (see pool.h); the size is the dynamic type's.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    ObjectId id() const { return id_; }
    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const TypeInfo* type() const { return type_; }
    const std::string& type_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    // Deferred to the end of the frame, like object destroy.
    void destroy();
    bool pending_destroy() const { return pending_destroy_; }

    // Routines ------------------------------------------------------------------------------
    RoutineHandle start_routine(Routine r);
    void stop_routine(RoutineHandle h);
    void stop_all_routines();
    // Calls `fn` after `delay` game seconds, then every `period` seconds when period > 0.
    RoutineHandle invoke(std::function<void()> fn, float delay, float period = 0.0f);

    // Callbacks -----------------------------------------------------------------------------
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    virtual void on_gui() {}
    virtual void on_will_render(Camera& /*camera*/) {}
    virtual void on_destroy() {}

    // Which frame callbacks a type overrides (filled when the component is added).
    enum : uint32_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4, kOnGui = 8 };
    uint32_t callbacks() const { return callbacks_; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class TypeRegistry;
    friend class Engine;
    friend class Scheduler;
    Routine invoke_routine(std::function<void()> fn, float delay, float period);

    ObjectId id_;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t callbacks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabled_called_ = false;  // on_enable delivered and not yet matched by on_disable
    bool pending_destroy_ = false;
    bool destroyed_ = false;  // on_destroy delivered
    uint32_t routines_ = 0;   // live routines it owns (the scheduler counts them)
};

// The frame callbacks that T overrides, found at compile time: an inherited member has the
// type of a Component member.
template <class T>
constexpr uint32_t callback_mask_of() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>) m |= Component::kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>) m |= Component::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_gui), void (Component::*)()>) m |= Component::kOnGui;
    return m;
}

}  // namespace engine
