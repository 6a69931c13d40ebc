#include "game/camera/smooth_follow.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "game/camera/chase_rig.h"
#include "game/game_state/player_options.h"

namespace game {

void SmoothFollow::start() {
    // With camera motion off the view keeps its width at every speed.
    widen_with_speed_ = !engine().has_prefs() || options::option(engine().prefs(), options::kCameraMotion) != 0;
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
    if (!takip || !car || !body) return;
    const float dt = engine().time().delta_time;

    speed = glm::length(body->velocity()) * kMetresPerSecondToMph;
    if (engine::Camera* camera = currentCamera.get()) {
        camera->fieldOfView =
            widen_with_speed_ ? chase_field_of_view(camera->fieldOfView, speed, minFov, maxFov, speedDamp, dt) : minFov;
    }

    engine::Transform& t = transform();
    const ChaseSettings settings{distance, height, heightDamping, rotationDamping, offset};
    const ChasePose pose = chase_pose(settings, car->transform().position(), car->transform().euler_angles().y,
                                      t.position(), t.euler_angles().y, dt);
    t.set_position(pose.position);
    t.look_at(pose.pivot);
}

}  // namespace game
