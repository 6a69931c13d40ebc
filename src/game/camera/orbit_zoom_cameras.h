// Orbit and zoom cameras for showrooms: an offset follower that orbits its target while a
// mouse button is held (CameraController), a scroll-wheel zoom (CameraZoom) and a touch orbit
// with pinch zoom (CameraTargetOrientationScript; on desktop the mouse stands in for one touch).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace game {

enum class MouseButtons : int { LeftButton = 0, RightButton = 1, ScrollButton = 2 };

class CameraController : public engine::Component {
public:
    /// Follow the target's position. [Default: true]
    bool followTargetPosition = true;
    /// The object followed and orbited. [Default: none]
    engine::ObjectRef targetObject;
    /// Fraction of the way to the wanted position covered each frame. [Limit: 0..1] [Default: 0.1]
    float cameraFollowSmoothness = 0.1f;
    /// Orbit while `mouseButton` is held. [Default: true]
    bool orbitAroundTarget = true;
    /// Degrees per unit of mouse axis. [Default: 5]
    float rotationSpeed = 5.0f;
    /// "LeftButton", "RightButton" or "ScrollButton". [Default: LeftButton]
    MouseButtons mouseButton = MouseButtons::LeftButton;
    /// Camera position relative to the target, taken at start. [Units: m] [State]
    glm::vec3 _cameraOffset{0.0f};

    void start() override;
    void late_update() override;
};

class CameraZoom : public engine::Component {
public:
    /// The camera on this object, taken at start. [State]
    engine::Handle<engine::Camera> targetCamera;
    /// Field-of-view limits. [Units: degrees] [Default: 80, 20]
    float zoomMax = 80.0f;
    float zoomMin = 20.0f;
    /// Degrees per unit of "Mouse ScrollWheel". [Default: 20]
    float sensitivity = 20.0f;

    void start() override;
    void update() override;
};

class CameraTargetOrientationScript : public engine::Component {
public:
    /// One-finger orbit allowed. [Default: true]
    bool enableRotation = true;
    /// The object orbited and looked at. [Default: none]
    engine::ObjectRef target;
    /// Fraction of the way to the wanted position covered each frame. [Limit: 0..1] [Default: 0.5]
    float _smoothness = 0.5f;
    /// Camera position relative to the target, taken at start. [Units: m] [State]
    glm::vec3 _cameraOffset{0.0f};
    /// Degrees per frame at full finger movement. [Default: 5]
    float rotationSpeedTouch = 5.0f;
    /// Degrees of field of view per pixel of pinch. [Default: 0.5]
    float zoomSpeedTouch = 0.5f;
    /// Mouse settings kept for scene files; the mouse works as a touch. [Default: 5, 10, 0, 10]
    float rotationSpeedMouse = 5.0f;
    float zoomSpeedMouse = 10.0f;
    float _zoomAmountMouse = 0.0f;
    float _maxToClampMouse = 10.0f;

    void start() override;
    void late_update() override;
};

// Interpolates two vectors as directions from the origin: the angle between them and their
// lengths are interpolated separately. `t` is clamped to 0..1.
glm::vec3 slerp_vector(const glm::vec3& from, const glm::vec3& to, float t);

void register_orbit_zoom_cameras(engine::TypeRegistry& reg);

}  // namespace game
