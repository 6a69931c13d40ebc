/*
 * Hides driving-only objects by scene name and moves the garage camera. The two hiding components
 * decide in awake() and do nothing later. The camera works frame by frame: SwitchTarget() only
 * changes the goal, and update() carries the camera towards it from wherever it is.
 */
#include "game/garage/garage_camera.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace game {

void GarageSettings::awake() {
    engine::SceneObject* parent = cameraParent.get();
    if (!parent) return;
    parent->set_active(engine().active_scene_name().find(garageSceneName) == std::string::npos);
}

void MenuCamera::awake() {
    if (engine().active_scene_name().find("Garage") != std::string::npos) object().set_active(false);
}

void GarageCamera::start() {
    if (!points.empty()) currentTarget = points[0];
}

void GarageCamera::update() {
    engine::Transform& self = transform();
    if (engine::SceneObject* goal = currentTarget.get()) {
        // Never past the goal, however long the frame.
        const float t = std::clamp(smoothTime * engine().time().delta_time, 0.0f, 1.0f);
        // The share is taken of the distance still left, so the glide slows near the goal: at
        // smoothTime 2 and a 0.02 s frame, t is 0.04.
        self.set_position(glm::mix(self.position(), goal->transform().position(), t));
    }
    // Aimed after the move, so the view is turned from this frame's position.
    if (engine::SceneObject* look = target.get()) self.look_at(look->transform().position());
}

void GarageCamera::SwitchTarget(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= points.size()) return;
    currentTarget = points[static_cast<std::size_t>(id)];
}

void register_garage_cameras(engine::TypeRegistry& reg) {
    reg.add<GarageSettings>("GarageSettings")
        .field("garageSceneName", &GarageSettings::garageSceneName)
        .field("cameraParent", &GarageSettings::cameraParent);
    reg.add<MenuCamera>("MenuCamera");
    reg.add<GarageCamera>("GarageCamera")
        .field("target", &GarageCamera::target)
        .field("currentTarget", &GarageCamera::currentTarget)
        .field("smoothTime", &GarageCamera::smoothTime)
        .field("points", &GarageCamera::points)
        .op("SwitchTarget", &GarageCamera::SwitchTarget);
}

}  // namespace game
