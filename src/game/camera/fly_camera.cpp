/*
 * Places a free camera behind the car once, then turns it by drags and moves it by keys or stick.
 * The yaw and pitch fields hold the orientation; apply() clamps the pitch and writes both to the
 * transform. update() calls it before moving, because the step runs along the transform's own
 * axes.
 */
#include "game/camera/fly_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/ui/ui_module.h"

namespace game {
namespace {

// Short of 90 degrees, so the view never points straight up or down, where yaw and roll coincide.
constexpr float kMaxPitch = 85.0f;
constexpr float kBehind = 7.0f;  // metres behind the car at the first showing
constexpr float kAbove = 3.5f;
constexpr float kFast = 3.0f;  // Shift

}  // namespace

// With no car found placed_ stays false, so the next enabling tries again; once placed, the camera
// stays where it was left.
void FlyCamera::on_enable() {
    if (placed_) return;
    if (const engine::SceneObject* car = engine().find_with_tag("Player")) {
        look_at_from_behind(car->transform().position(), car->transform().forward());
    }
}

void FlyCamera::look_at_from_behind(const glm::vec3& target, const glm::vec3& forward) {
    glm::vec3 flat(forward.x, 0.0f, forward.z);
    // A car pointing straight up or down has no level heading to normalise, so +z stands in.
    flat = glm::length(flat) > 1e-4f ? glm::normalize(flat) : glm::vec3(0, 0, 1);
    const glm::vec3 at = target - flat * kBehind + glm::vec3(0.0f, kAbove, 0.0f);
    const glm::vec3 d = glm::normalize(target - at);
    yaw_ = glm::degrees(std::atan2(d.x, d.z));
    // With 7 back and 3.5 up, d.y is -3.5 / 7.83 = -0.447, giving a pitch of 26.6 degrees.
    pitch_ = glm::degrees(std::asin(std::clamp(-d.y, -1.0f, 1.0f)));
    transform().set_position(at);
    placed_ = true;
    apply();
}

void FlyCamera::apply() {
    pitch_ = std::clamp(pitch_, -kMaxPitch, kMaxPitch);
    transform().set_rotation(engine::euler_to_quat({pitch_, yaw_, 0.0f}));
}

void FlyCamera::update() {
    const engine::Input& in = engine().input();
    // Caps the jump after a long frame: 0.6 m at the default speed without Shift.
    const float dt = std::min(engine().time().unscaled_delta_time, 0.1f);
    using engine::Key;

    // Turning: a drag that starts off the interface.
    const engine::UiModule* ui = engine().ui();
    if (in.touch_count() > 0) {
        const engine::Touch t = in.touch(0);
        // Decided only as the touch begins, so a drag started on a button never turns the view,
        // even after sliding off.
        if (t.phase == engine::TouchPhase::Began) dragging_ = !(ui && ui->pointer_over_ui(t.finger_id));
        if (dragging_ && t.phase == engine::TouchPhase::Moved) {
            yaw_ += t.delta_position.x * lookSpeed;
            pitch_ -= t.delta_position.y * lookSpeed;
        }
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) dragging_ = false;
    } else {
        dragging_ = false;
    }

    // Flying: the letter keys (the arrows and Tab move the focus over the viewer's buttons), or
    // the left stick.
    glm::vec3 move(0.0f);
    if (in.key(Key::W)) move.z += 1.0f;
    if (in.key(Key::S)) move.z -= 1.0f;
    if (in.key(Key::D)) move.x += 1.0f;
    if (in.key(Key::A)) move.x -= 1.0f;
    if (in.key(Key::E)) move.y += 1.0f;
    if (in.key(Key::Q)) move.y -= 1.0f;
    // W and S together cancel to zero and let the axes in; a held arrow key keeps them out.
    if (move == glm::vec3(0.0f) && !in.key(Key::Left) && !in.key(Key::Right) && !in.key(Key::Up) &&
        !in.key(Key::Down)) {
        move.x = in.axis_raw("Horizontal");
        move.z = in.axis_raw("Vertical");
    }
    apply();
    if (move != glm::vec3(0.0f)) {
        const bool fast = in.key(Key::LeftShift) || in.key(Key::RightShift);
        const engine::Transform& t = transform();
        // Looking down, W also descends, while E and Q keep to the world's vertical.
        const glm::vec3 step = t.right() * move.x + t.forward() * move.z + glm::vec3(0, 1, 0) * move.y;
        transform().set_position(t.position() + step * speed * (fast ? kFast : 1.0f) * dt);
    }
}

void register_fly_camera(engine::TypeRegistry& reg) {
    reg.add<FlyCamera>("FlyCamera")
        .field("speed", &FlyCamera::speed)
        .above(0)
        .unit("m/s")
        .field("lookSpeed", &FlyCamera::lookSpeed)
        .above(0)
        .unit("degrees");
}

}  // namespace game
