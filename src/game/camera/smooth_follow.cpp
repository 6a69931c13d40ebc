#include "game/camera/smooth_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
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
    // The damping works on where the camera would stand with nothing in the way, so a pull in
    // front of a wall does not drag the height or the distance down after it.
    if (!free_set_) {
        free_position_ = t.position();
        free_set_ = true;
    }
    glm::vec3 lead(0.0f);
    if (lookAhead > 0.0f) {
        glm::vec3 v = body->velocity();
        v.y = 0.0f;
        lead = v * lookAhead;
        const float reach = glm::length(lead);
        if (reach > lookAheadMax && reach > 0.0f) lead *= lookAheadMax / reach;
    }
    lead_ = lead_ + (lead - lead_) * std::clamp(dt * rotationDamping, 0.0f, 1.0f);
    const ChaseSettings settings{distance, height, heightDamping, rotationDamping, offset};
    const ChasePose pose = chase_pose(settings, car->transform().position(), car->transform().euler_angles().y,
                                      free_position_, camera_yaw_set_ ? camera_yaw_ : t.euler_angles().y, dt);
    free_position_ = pose.position;
    t.set_position(avoidLayers != 0 ? avoid(pose.pivot, pose.position, dt) : pose.position);
    // The camera stands where the rig puts it and looks ahead of the car by the lead.
    t.look_at(pose.pivot + lead_);
    // The rig's yaw is the direction from the camera to the car, not where the camera looks.
    const glm::vec3 to = pose.pivot - pose.position;
    camera_yaw_ = glm::degrees(std::atan2(to.x, to.z));
    camera_yaw_set_ = true;
}

glm::vec3 SmoothFollow::avoid(const glm::vec3& pivot, const glm::vec3& wanted, float dt) {
    const glm::vec3 line = wanted - pivot;
    const float full = glm::length(line);
    engine::PhysicsWorld* world = engine().physics();
    if (!world || full < 1e-4f) return wanted;
    const glm::vec3 dir = line / full;
    // A hit counts a gap before the camera too, so it never stands with its near plane in a wall.
    float allowed = full;
    engine::RaycastHit hit;
    if (world->linecast(pivot, wanted + dir * avoidGap, hit, avoidLayers)) {
        allowed = std::clamp(glm::distance(pivot, hit.point) - avoidGap, std::min(avoidMinDistance, full), full);
    }
    if (pulled_ < 0.0f) pulled_ = full;
    // In at once, out gently.
    pulled_ = allowed < pulled_ ? allowed : pulled_ + (allowed - pulled_) * std::clamp(dt * avoidReturn, 0.0f, 1.0f);
    pulled_ = std::min(pulled_, full);
    return pivot + dir * pulled_;
}

}  // namespace game
