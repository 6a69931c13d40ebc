// `add`: the orbit camera for pointer and keyboard play. The player turns it with a held
// pointer button; while driving it swings back behind the car; a wall between the car and
// the camera pulls it in front of the wall at once, and it eases back out when the line is
// clear (wall_orbit_rig.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/camera/camera_angles.h"

namespace game {

class add : public engine::Component {
public:
    /// The car: the "Player" object, taken at start. [Default: none]
    engine::ObjectRef target;
    /// Pointer and keyboard steering of the view is read only while set. [Default: false]
    bool _rotate = false;
    /// The pivot is this far above the car's origin. [Units: wu] [Default: 1.7]
    float targetHeight = 1.7f;
    /// Starting distance. [Units: wu] [Default: 5]
    float distance = 5.0f;
    /// Gap kept in front of a hit wall. [Units: wu] [Default: 0.1]
    float offsetFromWall = 0.1f;
    /// Farthest zoom. [Units: wu] [Default: 20]
    float maxDistance = 20.0f;
    /// Closest zoom. [Units: wu] [Default: 0.6]
    float minDistance = 0.6f;
    /// Zoom gain factor. [Default: 5]
    float speedDistance = 5.0f;
    /// Yaw gain for pointer motion. [Default: 200]
    float xSpeed = 200.0f;
    /// Pitch gain for pointer motion. [Default: 200]
    float ySpeed = 200.0f;
    /// Lowest pitch. [Units: deg] [Default: -40]
    int yMinLimit = -40;
    /// Highest pitch. [Units: deg] [Default: 80]
    int yMaxLimit = 80;
    /// Zoom gain. [Default: 40]
    int zoomRate = 40;
    /// Yaw follow rate while driving. [Units: 1/s] [Default: 3]
    float rotationDampening = 3.0f;
    /// Distance follow rate. [Units: 1/s] [Default: 5]
    float zoomDampening = 5.0f;
    /// Layers that count as walls: a mask, or a list of layer names. [Default: all layers]
    unsigned collisionLayers = ~0u;
    /// Current yaw. [Units: deg]
    float xDeg = 0.0f;
    /// Current pitch. [Units: deg]
    float yDeg = 0.0f;
    /// Distance in use. [Units: wu] [Default: `distance` at start]
    float currentDistance = 5.0f;
    /// Distance asked for by the zoom. [Units: wu] [Default: `distance` at start]
    float desiredDistance = 5.0f;
    /// Distance allowed by walls. [Units: wu] [Default: `distance` at start]
    float correctedDistance = 5.0f;

    void OnPress() { _rotate = true; }
    void OnRelease() { _rotate = false; }

    static float ClampAngle(float angle, float min, float max) { return game::ClampAngle(angle, min, max); }

    void start() override;
    void late_update() override;

private:
    void steer_view(const engine::SceneObject& car, float dt);
};

}  // namespace game
