// Cameras may carry a rigid body (the collision cameras of some scenes); a camera that turns
// itself must not also be turned by physics.
#pragma once

namespace engine {
class SceneObject;
}

namespace game {

void freeze_rotation_of_own_body(engine::SceneObject& camera_object);

}  // namespace game
