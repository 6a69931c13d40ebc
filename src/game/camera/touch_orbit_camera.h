// The three touch-orbit cameras: one orbit (touch_orbit_rig.h), three members that differ in
// when they run, which flag lets them move and what their start does.
//
//   member         runs                 gate       press/release  start sets gate  target at start
//   cameraDeneme   every frame          _rotate    yes            yes              "Player" unless isGarage
//   CameraMove2    every physics step   tepu       yes            no               "Player" unless isGarage
//   CameraMove     every physics step   canDrag    no (DragCamera) no              scene only
#pragma once

#include <string_view>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/camera/camera_angles.h"
#include "game/camera/touch_orbit_rig.h"

namespace engine {
class TypeRegistry;
}

namespace game {

enum class TouchOrbitMember { CameraDeneme, CameraMove2, CameraMove };

struct TouchOrbitTraits {
    std::string_view name;
    std::string_view gate_field;  // name of the gate under which scenes set it
    bool physics_step;            // runs in fixed_update rather than update
    bool own_gate;                // false: the gate is `canDrag`, driven by DragCamera
    bool press_release;           // OnPress / OnRelease bound to the gate
    bool start_sets_gate;
    bool looks_up_player;  // start takes the "Player" car unless isGarage
};

inline constexpr TouchOrbitTraits kTouchOrbitMembers[] = {
    {"cameraDeneme", "_rotate", false, true, true, true, true},
    {"CameraMove2", "tepu", true, true, true, false, true},
    {"CameraMove", "canDrag", true, false, false, false, false},
};
static_assert(std::size(kTouchOrbitMembers) == 3);

constexpr const TouchOrbitTraits& touch_orbit_traits(TouchOrbitMember m) {
    return kTouchOrbitMembers[static_cast<int>(m)];
}

namespace detail {
// The frame callback the orbit runs in, chosen by the member table so the engine only calls
// each camera where it steps.
template <class Derived>
class OrbitEveryFrame : public engine::Component {
public:
    void update() override { static_cast<Derived*>(this)->orbit_step(); }
};
template <class Derived>
class OrbitEveryPhysicsStep : public engine::Component {
public:
    void fixed_update() override { static_cast<Derived*>(this)->orbit_step(); }
};
}  // namespace detail

template <TouchOrbitMember M>
class TouchOrbitCamera
    : public std::conditional_t<touch_orbit_traits(M).physics_step, detail::OrbitEveryPhysicsStep<TouchOrbitCamera<M>>,
                                detail::OrbitEveryFrame<TouchOrbitCamera<M>>>,
      public TouchOrbitFields {
public:
    static constexpr const TouchOrbitTraits& kTraits = touch_orbit_traits(M);

    /// The member's own gate (`_rotate`, `tepu`); unused by `CameraMove`. [Default: false]
    bool gate = false;

    bool& active_gate() { return kTraits.own_gate ? gate : canDrag; }

    void OnPress() requires(kTraits.press_release) { gate = true; }
    void OnRelease() requires(kTraits.press_release) { gate = false; }

    static float ClampAngle(float angle, float min, float max) { return game::ClampAngle(angle, min, max); }

    void start() override { this->start_routine(start_up()); }
    void orbit_step();

    static void register_type(engine::TypeRegistry& reg);

private:
    engine::Routine start_up();
};

using cameraDeneme = TouchOrbitCamera<TouchOrbitMember::CameraDeneme>;
using CameraMove2 = TouchOrbitCamera<TouchOrbitMember::CameraMove2>;
using CameraMove = TouchOrbitCamera<TouchOrbitMember::CameraMove>;

extern template class TouchOrbitCamera<TouchOrbitMember::CameraDeneme>;
extern template class TouchOrbitCamera<TouchOrbitMember::CameraMove2>;
extern template class TouchOrbitCamera<TouchOrbitMember::CameraMove>;

}  // namespace game
