/*
 * Freezes the rotation of the rigid body on the camera's own object; an object without one is left
 * alone.
 */
#include "game/camera/camera_freeze.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

void freeze_rotation_of_own_body(engine::SceneObject& camera_object) {
    if (engine::Rigidbody* body = camera_object.get_component<engine::Rigidbody>()) body->set_freeze_rotation(true);
}

}  // namespace game
