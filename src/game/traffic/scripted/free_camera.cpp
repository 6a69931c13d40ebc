/*
 * Turns, pans or moves an object by mouse drag, one step per update. A button press stores the
 * start point and sets that button's flag, its release clears the flag, and while a flag is set
 * the offset from the start point becomes this frame's step. The three drags share one start
 * point, so pressing a second button restarts the offset of the first.
 */
#include "game/traffic/scripted/free_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace game {

void aa::update() {
    const engine::Input& in = engine().input();
    const glm::vec2 mouse = in.mouse_position();
    if (in.mouse_button_down(0)) mouseOrigin = mouse, isRotating = true;
    if (in.mouse_button_down(1)) mouseOrigin = mouse, isPanning = true;
    if (in.mouse_button_down(2)) mouseOrigin = mouse, isZooming = true;
    if (!in.mouse_button(0)) isRotating = false;
    if (!in.mouse_button(1)) isPanning = false;
    if (!in.mouse_button(2)) isZooming = false;
    if (!isRotating && !isPanning && !isZooming) return;

    // The offset in fractions of the main camera's viewport (the whole target without one).
    glm::vec2 size(1.0f);
    if (engine::Camera* cam = engine::Camera::main()) {
        const glm::ivec4 rect = cam->pixel_rect();
        size = glm::vec2(rect.z, rect.w);
    }
    const glm::vec2 d = (mouse - mouseOrigin) / size;
    engine::Transform& t = transform();
    if (isRotating) {
        // Pitch turns about the object's own right axis and yaw, applied last, about the world's
        // up axis, so the two add no roll. The step is per frame: with turnSpeed 4, a drag of half
        // the width yaws 2 degrees each frame.
        glm::quat q = glm::angleAxis(glm::radians(d.y * turnSpeed), t.right()) * t.rotation();
        q = glm::angleAxis(glm::radians(-d.x * turnSpeed), glm::vec3(0, 1, 0)) * q;
        t.set_rotation(q);
    }
    if (isPanning) t.translate(t.rotation() * glm::vec3(d.x * panSpeed, d.y * panSpeed, 0.0f));
    if (isZooming) t.translate(t.forward() * (d.y * zoomSpeed));
}

void register_free_camera(engine::TypeRegistry& reg) {
    reg.add<aa>("aa")
        .field("turnSpeed", &aa::turnSpeed)
        .field("panSpeed", &aa::panSpeed)
        .field("zoomSpeed", &aa::zoomSpeed)
        .field("mouseOrigin", &aa::mouseOrigin)
        .state()
        .field("isPanning", &aa::isPanning)
        .state()
        .field("isRotating", &aa::isRotating)
        .state()
        .field("isZooming", &aa::isZooming)
        .state();
}

}  // namespace game
