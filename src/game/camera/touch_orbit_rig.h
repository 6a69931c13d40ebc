// The orbit shared by the three touch cameras (`cameraDeneme`, `CameraMove2`, `CameraMove`):
// a pivot above the car, turned by a one-finger drag, zoomed by a pinch or the scroll wheel.
//
// Kept apart from the components so the steering, zoom and placement can be checked without
// a renderer: the component gathers the frame's input into a TouchOrbitInput, calls
// touch_orbit_steer, then places itself with touch_orbit_pose.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/input/input.h"

namespace game {

// The scene-set and running values of a touch-orbit camera, under the game's names.
struct TouchOrbitFields {
    /// Pivot's base point; the "Player" car unless the scene gives one (garage). [Default: none]
    engine::ObjectRef target;
    /// Current distance from the pivot. [Units: wu] [Default: 1.5]
    float distance = 1.5f;
    /// Fraction of the way to the wanted position per step, clamped to 0..1: 1 or more sits
    /// on it, 0 keeps the camera where it is (it only turns). [Default: 5]
    int cameraSpeed = 5;
    /// Yaw gain for drags. [Units: deg per px / 0.02] [Default: 175]
    float xSpeed = 175.0f;
    /// Pitch gain for drags. [Units: deg per px / 0.02] [Default: 75]
    float ySpeed = 75.0f;
    /// Pinch zoom gain; 0 switches the pinch off. [Default: 0]
    float pinchSpeed = 0.0f;
    /// Finger spacing at the previous pinch step. [Units: px] [Default: 0]
    float lastDist = 0.0f;
    /// Finger spacing at the current pinch step. [Units: px] [Default: 0]
    float curDist = 0.0f;
    /// Lowest pitch. [Units: deg] [Default: 10]
    int yMinLimit = 10;
    /// Highest pitch. [Units: deg] [Default: 80]
    int yMaxLimit = 80;
    /// Closest zoom. [Units: wu] [Default: 0.5]
    float minDistance = 0.5f;
    /// Farthest zoom. [Units: wu] [Default: 1.5]
    float maxDistance = 1.5f;
    /// Current yaw; never wrapped or clamped. [Units: deg] [Default: 0]
    float x = 0.0f;
    /// Current pitch. [Units: deg] [Default: 0]
    float y = 0.0f;
    // Copy of the last single moving touch.
    engine::Touch touch;
    /// Drag gate of `CameraMove`, set through `DragCamera.EnableDrag`. [Default: false]
    bool canDrag = false;
    /// Garage mode: the target is not looked up. [Default: false]
    bool isGarage = false;
    /// Yaw taken when the start delay is over. [Units: deg] [Default: -15]
    float newXValue = -15.0f;
    /// Height added to the target to form the pivot. [Units: wu] [Default: 0]
    float yOffset = 0.0f;
};

// What one orbit step reads from the input.
struct TouchOrbitInput {
    float scroll = 0.0f;   // "Mouse ScrollWheel"
    float mouse_x = 0.0f;  // "Mouse X"
    float mouse_y = 0.0f;  // "Mouse Y"
    int touch_count = 0;
    engine::Touch touch0;  // valid when touch_count >= 1
    engine::Touch touch1;  // valid when touch_count >= 2

    static TouchOrbitInput read(const engine::Input& in);
};

// Zoom, drag, pinch and pitch clamp of one step, in the order the camera has always done
// them: the scroll clamp comes first, so a pinch past the limits is only pulled back on the
// next step.
void touch_orbit_steer(TouchOrbitFields& f, const TouchOrbitInput& in);

struct TouchOrbitPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 wanted{0.0f};  // where the camera is heading
};

// Where the camera goes this step, from its present position and the target's position.
TouchOrbitPose touch_orbit_pose(const TouchOrbitFields& f, const glm::vec3& target_position,
                                const glm::vec3& camera_position);

}  // namespace game
