/*
 * Places a camera over the bay, holds it there, blends it into the pose of the car's current
 * camera and then switches its own object off. start() fixes the opening pose that late_update()
 * later blends from, so it has to run first. Each frame late_update() checks for input before it
 * advances the clock, then asks car_camera() for the pose to glide to. A missing bay, car or car
 * camera ends the shot through Skip(), the same way as a key press or the end of the glide.
 */
#include "game/camera/bay_flyover.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/kit/camera_manager.h"
#include "engine/render/renderer.h"
#include "engine/ui/gui_label.h"

namespace game {

void BayFlyover::start() {
    // A bay set in the scene wins. Without one the search is limited to this object's parent, and
    // if that finds nothing the shot is skipped below.
    if (!bay) {
        if (engine::SceneObject* level = object().parent()) bay = engine::ObjectRef(level->find_child("Bay"));
    }
    const engine::SceneObject* b = bay.get();
    const engine::SceneObject* car = engine().find_with_tag("Player");
    if (!b || !car) {
        Skip();
        return;
    }
    const glm::vec3 at = b->transform().position();
    glm::vec3 towards_car = car->transform().position() - at;
    // Dropping the height makes `back` a purely horizontal distance. A car straight above or below
    // the bay would leave a zero vector that cannot be normalised, so -Z stands in. With the bay
    // at the origin, the car at (0, 0, 20) and the defaults, the view opens at (0, 11, 9).
    towards_car.y = 0.0f;
    towards_car = glm::length(towards_car) > 1e-3f ? glm::normalize(towards_car) : glm::vec3(0, 0, -1);
    open_position_ = at + towards_car * back + glm::vec3(0.0f, height, 0.0f);
    open_rotation_ = engine::look_rotation(at - open_position_);
    transform().set_position(open_position_);
    transform().set_rotation(open_rotation_);
}

// Prefers the manager on the player's car and falls back to the first one in the scene. An index
// outside the camera list gives nullptr, which late_update() takes as the end of the shot.
engine::SceneObject* BayFlyover::car_camera() const {
    const engine::SceneObject* car = engine().find_with_tag("Player");
    const auto* manager = car ? car->get_component<engine::kit::CameraManager>() : nullptr;
    if (!manager) manager = engine().find_first<engine::kit::CameraManager>();
    if (!manager) return nullptr;
    const int i = manager->current_index();
    if (i < 0 || i >= static_cast<int>(manager->cameras.size())) return nullptr;
    return manager->cameras[static_cast<std::size_t>(i)].get();
}

bool BayFlyover::player_acted() const {
    const engine::Input& in = engine().input();
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
        if (in.key_down(static_cast<engine::Key>(k))) return true;
    }
    for (int b = 0; b < 3; ++b) {
        if (in.mouse_button_down(b)) return true;
    }
    for (int t = 0; t < in.touch_count(); ++t) {
        // Only a touch that begins this frame counts, so a finger already resting on the screen
        // does not end the shot.
        if (in.touch(t).phase == engine::TouchPhase::Began) return true;
    }
    for (int p = 0; p < static_cast<int>(engine::kPadButtonCount); ++p) {
        if (in.pad_button_down(p)) return true;
    }
    return false;
}

void BayFlyover::late_update() {
    if (player_acted()) {
        Skip();
        return;
    }
    elapsed += engine().time().delta_time;
    if (elapsed <= hold) return;
    const engine::SceneObject* cam = car_camera();
    // With the defaults the glide runs from 1.2 s to 3.0 s: at 2.1 s f is 0.9 / 1.8 = 0.5. The
    // floor on `glide` prevents a division by zero.
    const float f = std::clamp((elapsed - hold) / std::max(glide, 1e-3f), 0.0f, 1.0f);
    if (!cam || f >= 1.0f) {
        Skip();
        return;
    }
    // Smoothstep: the speed is zero at both ends, so the camera neither jerks off nor stops hard.
    // f = 0.25 gives about 0.16.
    const float eased = f * f * (3.0f - 2.0f * f);
    // The blend always starts from the stored opening pose, not from the last frame's, and aims at
    // where the car's camera is now, so it still lands on a moving camera.
    transform().set_position(glm::mix(open_position_, cam->transform().position(), eased));
    transform().set_rotation(glm::slerp(open_rotation_, cam->transform().rotation(), eased));
}

void BayFlyover::on_gui() {
    const glm::ivec2 screen = engine::screen_size(engine());
    engine::ui::gui_label_shadowed(engine(), {screen.x * 0.5f - 190.0f, screen.y * 0.62f},
                                   "Your bay. Press any key or tap to drive", engine::Color::white(), 20);
}

void BayFlyover::Skip() {
    object().set_active(false);
}

void register_bay_flyover(engine::TypeRegistry& reg) {
    reg.add<BayFlyover>("BayFlyover")
        .field("bay", &BayFlyover::bay)
        .field("hold", &BayFlyover::hold)
        .unit("s")
        .at_least(0)
        .field("glide", &BayFlyover::glide)
        .unit("s")
        .above(0)
        .field("height", &BayFlyover::height)
        .unit("m")
        .at_least(0)
        .field("back", &BayFlyover::back)
        .unit("m")
        .at_least(0)
        .field("elapsed", &BayFlyover::elapsed)
        .state()
        .op("Skip", &BayFlyover::Skip);
}

}  // namespace game
