/*
 * Orbits a car at a distance that the player zooms and walls shorten. Each late update steers yaw
 * and pitch, applies the zoom, casts a line from the pivot to the wanted position and lets
 * wall_orbit_resolve settle the distance in use. The three distances are copied into a
 * WallOrbitDistances for these calls and written back afterwards, so they carry over to the next
 * frame.
 */
#include "game/camera/wall_orbit_camera.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"  // before ui_module.h, which uses its widget types
#include "game/camera/camera_freeze.h"
#include "game/camera/wall_orbit_rig.h"

namespace game {

namespace {
// Pointer deltas are scaled as for a 50 Hz step, as on the touch cameras.
constexpr float kPointerGain = 0.02f;

bool pointer_captured_by_ui(const engine::Engine& e) {
    const engine::UiModule* ui = e.ui();
    return ui && ui->pointer_over_ui();
}
}  // namespace

void add::start() {
    target = engine().find_with_tag("Player");
    const glm::vec3 angles = transform().euler_angles();
    xDeg = angles.y;
    yDeg = angles.x;
    // All three start equal, so the camera begins at its starting distance instead of easing
    // towards it.
    currentDistance = desiredDistance = correctedDistance = distance;
    freeze_rotation_of_own_body(object());
}

void add::steer_view(const engine::SceneObject& car, float dt) {
    const engine::Input& in = engine().input();
    // A held button takes priority over driving, so the player can look around without the view
    // being pulled behind the car.
    if (in.mouse_button(0) || in.mouse_button(1)) {
        xDeg += in.axis("Mouse X") * xSpeed * kPointerGain;
        yDeg -= in.axis("Mouse Y") * ySpeed * kPointerGain;
    } else if (in.axis("Vertical") != 0.0f || in.axis("Horizontal") != 0.0f) {
        // Driving: the view swings back behind the car.
        xDeg = lerp_angle(transform().euler_angles().y, car.transform().euler_angles().y, rotationDampening * dt);
    }
}

void add::late_update() {
    engine::SceneObject* car = target.get();
    if (!car) return;
    const float dt = engine().time().delta_time;
    // Only steering is held back by the flag and the UI; zoom, wall handling and following the car
    // continue.
    if (_rotate && !pointer_captured_by_ui(engine())) steer_view(*car, dt);

    WallOrbitDistances d{currentDistance, desiredDistance, correctedDistance};
    wall_orbit_zoom(d, engine().input().axis("Mouse ScrollWheel"), dt, zoomRate, speedDistance, minDistance,
                    maxDistance);

    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    const glm::quat rotation = engine::euler_to_quat(glm::vec3(yDeg, xDeg, 0.0f));
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 pivot = car->transform().position() + glm::vec3(0.0f, targetHeight, 0.0f);
    // The cast runs to the desired distance rather than the current one, so a wall is taken into
    // account while the camera is still easing outwards.
    const glm::vec3 wanted = pivot - forward * d.desiredDistance;

    std::optional<float> wall;
    if (engine::PhysicsWorld* world = engine().physics()) {
        engine::RaycastHit hit;
        // Measured from the pivot, like the orbit distances, so it can be compared with them
        // directly. With no physics world the line counts as clear.
        if (world->linecast(pivot, wanted, hit, collisionLayers)) wall = glm::distance(pivot, hit.point);
    }
    wall_orbit_resolve(d, wall, offsetFromWall, zoomDampening, dt, minDistance, maxDistance);
    currentDistance = d.currentDistance;
    desiredDistance = d.desiredDistance;
    correctedDistance = d.correctedDistance;

    // Placed along the same line that was cast, only at the settled distance.
    transform().set_position_and_rotation(pivot - forward * currentDistance, rotation);
}

}  // namespace game
