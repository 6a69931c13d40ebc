/*
 * Runs a touch-orbit camera for three members whose differences are settled at compile time by
 * their traits. Starting launches a routine that takes the first angles from the transform and,
 * after a short delay, the car and starting yaw. Each step then passes input through
 * touch_orbit_steer, which changes the shared fields, and touch_orbit_pose, which turns those
 * fields into a placement. Registration exposes the same fields to scenes for each member, plus
 * its own gate where it has one.
 */
#include "game/camera/touch_orbit_camera.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/camera_freeze.h"

namespace game {

template <TouchOrbitMember M>
void TouchOrbitCamera<M>::orbit_step() {
    engine::SceneObject* pivot = target.get();
    // The gate stops steering and placement together, so a camera with its gate off stays where it
    // is and ignores the scroll wheel too.
    if (!active_gate() || !pivot || !this->object().template get_component<engine::Camera>()) return;

    touch_orbit_steer(*this, TouchOrbitInput::read(this->engine().input()));
    engine::Transform& t = this->transform();
    const TouchOrbitPose pose = touch_orbit_pose(*this, pivot->transform().position(), t.position());
    t.set_position_and_rotation(pose.position, pose.rotation);
}

template <TouchOrbitMember M>
engine::Routine TouchOrbitCamera<M>::start_up() {
    // Set before the delay, so a target already given by the scene is orbited during the wait.
    if constexpr (kTraits.start_sets_gate) gate = true;
    const glm::vec3 angles = this->transform().euler_angles();
    // The names cross over: x holds yaw, the turn about the vertical axis, and y holds pitch.
    x = angles.y;
    y = angles.x;
    freeze_rotation_of_own_body(this->object());

    // Gives the car spawner time to place the player's car before the camera takes it.
    co_await engine::wait_seconds(0.3);

    // Members that look up the player take newXValue even in garage mode, where only the lookup is
    // skipped. The other member keeps the yaw it has reached when isGarage is set.
    if constexpr (kTraits.looks_up_player) {
        if (!isGarage) target = this->engine().find_with_tag("Player");
        x = newXValue;
    } else {
        if (!isGarage) x = newXValue;
    }
}

template <TouchOrbitMember M>
void TouchOrbitCamera<M>::register_type(engine::TypeRegistry& reg) {
    using T = TouchOrbitCamera<M>;
    auto b = reg.add<T>(std::string(kTraits.name));
    b.field("target", &TouchOrbitFields::target)
        .field("distance", &TouchOrbitFields::distance)
        .field("cameraSpeed", &TouchOrbitFields::cameraSpeed);
    // Without an own gate the member is driven by canDrag, which is registered below with the
    // shared fields.
    if constexpr (kTraits.own_gate) b.field(std::string(kTraits.gate_field), &T::gate);
    b.field("xSpeed", &TouchOrbitFields::xSpeed)
        .field("ySpeed", &TouchOrbitFields::ySpeed)
        .field("pinchSpeed", &TouchOrbitFields::pinchSpeed)
        .field("lastDist", &TouchOrbitFields::lastDist)
        .field("curDist", &TouchOrbitFields::curDist)
        .field("yMinLimit", &TouchOrbitFields::yMinLimit)
        .field("yMaxLimit", &TouchOrbitFields::yMaxLimit)
        .field("minDistance", &TouchOrbitFields::minDistance)
        .field("maxDistance", &TouchOrbitFields::maxDistance)
        .field("x", &TouchOrbitFields::x)
        .field("y", &TouchOrbitFields::y)
        .field("canDrag", &TouchOrbitFields::canDrag)
        .field("isGarage", &TouchOrbitFields::isGarage)
        .field("newXValue", &TouchOrbitFields::newXValue)
        .field("yOffset", &TouchOrbitFields::yOffset);
    // The handlers are constrained by the same trait, so naming them for a member without it would
    // not compile.
    if constexpr (kTraits.press_release) b.op("OnPress", &T::OnPress).op("OnRelease", &T::OnRelease);
}

// The member templates are defined only in this source file and the header declares these
// instantiations extern, so a new member needs a line in both places.
template class TouchOrbitCamera<TouchOrbitMember::CameraDeneme>;
template class TouchOrbitCamera<TouchOrbitMember::CameraMove2>;
template class TouchOrbitCamera<TouchOrbitMember::CameraMove>;

}  // namespace game
