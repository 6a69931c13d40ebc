/*
 * Drives a chase camera from a car's position, yaw and speed. Start launches a routine that looks
 * up the car at the end of the frame; updates do nothing until it is found, then ease the field of
 * view and the pose. Both calculations take the camera's present values as input, so the easing
 * state lives in the camera and transform themselves.
 */
#include "game/camera/smooth_follow.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/chase_rig.h"

namespace game {

void SmoothFollow::start() {
    start_routine(find_car());
}

engine::Routine SmoothFollow::find_car() {
    currentCamera = object().get_component<engine::Camera>();
    // The car is spawned during the first frame.
    co_await engine::wait_end_of_frame();
    engine::SceneObject* car = engine().find_with_tag("Player");
    target = car;
    carRigidBody = car ? car->get_component<engine::Rigidbody>() : nullptr;
    takip = true;
}

void SmoothFollow::update() {
    engine::SceneObject* car = target.get();
    engine::Rigidbody* body = carRigidBody.get();
    // OnPress can set takip before the routine has found the car, so the handles are checked as
    // well.
    if (!takip || !car || !body) return;
    const float dt = engine().time().delta_time;

    speed = glm::length(body->velocity()) * kMetresPerSecondToMph;
    if (engine::Camera* camera = currentCamera.get()) {
        camera->fieldOfView = chase_field_of_view(camera->fieldOfView, speed, minFov, maxFov, speedDamp, dt);
    }

    engine::Transform& t = transform();
    const ChaseSettings settings{distance, height, heightDamping, rotationDamping, offset};
    const ChasePose pose = chase_pose(settings, car->transform().position(), car->transform().euler_angles().y,
                                      t.position(), t.euler_angles().y, dt);
    // Position comes first because look_at aims from where the camera stands.
    t.set_position(pose.position);
    t.look_at(pose.pivot);
}

}  // namespace game
