/*
 * Moves or turns objects by the position of a target, by default the one tagged "Player". Each
 * start() settles the target, and the per-frame method reads it through its handle and does
 * nothing with it once that gives null. The three components share no state; the registration at
 * the end gives their fields names.
 */
#include "game/camera/follow_markers.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/camera/camera_angles.h"

namespace game {

// A level that spawns the chosen car cannot name it in its file: these follow the player's
// car unless told otherwise.
void zzz::start() {
    if (!target) target = engine::ObjectRef(engine().find_with_tag("Player"));
}

// Height and yaw are eased separately, and the position is rebuilt from them each frame. The
// object's own rotation is read for the yaw but not changed.
void zzz::late_update() {
    engine::SceneObject* t = target.get();
    if (!t) return;
    const float dt = engine().time().delta_time;
    // At the default rate of 3 and a frame of 0.02 s the weight is 0.06.
    const float yaw = lerp_angle(transform().euler_angles().y, t->transform().euler_angles().y, rotationDamping * dt);
    const float y = lerp_clamped(transform().position().y, t->transform().position().y + height, heightDamping * dt);
    // At yaw 0 this is the target's position less 10 along z by default; the height is then
    // replaced by the eased one.
    glm::vec3 p = t->transform().position() - engine::euler_to_quat({0.0f, yaw, 0.0f}) * glm::vec3(0, 0, 1) * distance;
    p.y = y;
    transform().set_position(p);
}

// Replaces whatever target was set before, unlike the other two, which keep theirs.
void asd::start() {
    target = engine::ObjectRef(engine().find_with_tag("Player"));
}

void asd::update() {
    engine::SceneObject* t = target.get();
    if (!t) return;
    const glm::vec3 to = t->transform().position() - transform().position();
    if (glm::dot(to, to) < 1e-8f) return;  // standing on the target: no direction to look in
    const glm::vec3 up = t->transform().up();
    if (smoothRotation) {
        const glm::quat wanted = engine::look_rotation(to, up);
        // At the default rate a 0.016 s frame covers 0.16 of the turn; from 0.1 s up the clamp
        // makes it the whole turn, without overshoot.
        const float f = std::clamp(engine().time().delta_time * rotationDamping, 0.0f, 1.0f);
        transform().set_rotation(glm::slerp(transform().rotation(), wanted, f));
    } else {
        transform().look_at(t->transform().position(), up);
    }
}

void asdc::FollowPlayer::start() {
    if (!player) player = engine::ObjectRef(engine().find_with_tag("Player"));
}

void asdc::FollowPlayer::update() {
    const glm::vec3 s = transform().local_scale();
    // Only x is tested, but all three axes are set: (0.5, 2, 2) becomes (1, 1, 1). This runs even
    // with no player.
    if (s.x <= 1.0f) {
        transform().set_local_scale(glm::vec3(1.0f));
    } else if (s.x >= 15.0f) {
        transform().set_local_scale(glm::vec3(15.0f));
    }
    engine::SceneObject* p = player.get();
    if (!p) return;
    // Keeps the last position seen when the player is gone, as the return above skips it.
    playerPos = p->transform().position();
    transform().set_position(playerPos);
}

void register_follow_markers(engine::TypeRegistry& reg) {
    reg.add<zzz>("zzz")
        .field("target", &zzz::target)
        .field("distance", &zzz::distance)
        .field("height", &zzz::height)
        .field("heightDamping", &zzz::heightDamping)
        .field("rotationDamping", &zzz::rotationDamping);
    reg.add<asd>("asd")
        .field("target", &asd::target)
        .state()
        .field("smoothRotation", &asd::smoothRotation)
        .field("rotationDamping", &asd::rotationDamping)
        .field("distance", &asd::distance)
        .field("height", &asd::height)
        .field("damping", &asd::damping)
        .field("followBehind", &asd::followBehind);
    // The registered name leaves out the enclosing asdc.
    reg.add<asdc::FollowPlayer>("FollowPlayer")
        .field("player", &asdc::FollowPlayer::player)
        .field("playerPos", &asdc::FollowPlayer::playerPos)
        .state();
}

}  // namespace game
