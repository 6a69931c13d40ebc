/*
 * Drives cameras that orbit a target or change their field of view from mouse and touch input. The
 * two orbiting components share one scheme: start stores the camera's offset from the target,
 * input turns that offset, and late_update moves the camera towards target plus offset with
 * slerp_vector. Turning the offset keeps the orbit's radius, since a rotation leaves its length
 * alone.
 */
#include "game/camera/orbit_zoom_cameras.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace game {

namespace {
// Pinching may open the view almost to a half turn, but never to a degenerate projection.
constexpr float kMinFov = 0.1f;
constexpr float kMaxFov = 179.9f;

glm::vec3 turned(const glm::vec3& v, float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), axis) * v;
}

// Index, enum value and the button number handed to the input all coincide, so the order is fixed.
constexpr const char* kMouseButtonNames[] = {"LeftButton", "RightButton", "ScrollButton"};

nlohmann::json mouse_button_name(MouseButtons b) {
    const auto i = static_cast<size_t>(b);
    return i < std::size(kMouseButtonNames) ? nlohmann::json(kMouseButtonNames[i]) : nlohmann::json(i);
}

bool decode_mouse_button(CameraController& c, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
    const auto& kNames = kMouseButtonNames;
    if (j.is_string()) {
        for (int i = 0; i < 3; ++i) {
            // The comma assigns first and then returns true; a string that matches no name falls
            // through to the error below.
            if (j.get<std::string>() == kNames[i]) return c.mouseButton = static_cast<MouseButtons>(i), true;
        }
    } else if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 2) {
        c.mouseButton = static_cast<MouseButtons>(j.get<int64_t>());
        return true;
    }
    err = "expected \"LeftButton\", \"RightButton\", \"ScrollButton\" or 0..2";
    return false;
}
}  // namespace

// Turns the direction and blends the length separately: from (2,0,0) to (0,0,4) at 0.5 the result
// lies halfway round the right angle with length 3, where a straight blend would cut the corner at
// about 2.24.
glm::vec3 slerp_vector(const glm::vec3& from, const glm::vec3& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = glm::length(from), lb = glm::length(to);
    // A near-zero vector has no usable direction, so a straight blend takes over.
    if (la < 1e-6f || lb < 1e-6f) return from + (to - from) * t;
    const glm::vec3 a = from / la, b = to / lb;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    glm::vec3 dir;
    // Parallel vectors have no cross product that could serve as an axis.
    if (angle < 1e-5f) {
        dir = a;
    } else {
        glm::vec3 axis = glm::cross(a, b);
        if (glm::length(axis) < 1e-6f) {  // opposite: any perpendicular will do
            // The helper axis must not lie along a, or this cross product would vanish too: for a
            // = (0,1,0) the x axis is taken.
            axis = glm::cross(a, std::abs(a.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
        }
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * a;
    }
    return dir * (la + (lb - la) * t);
}

// CameraController ----------------------------------------------------------------------------

void CameraController::start() {
    if (engine::SceneObject* t = targetObject.get()) _cameraOffset = transform().position() - t->transform().position();
}

void CameraController::late_update() {
    engine::SceneObject* t = targetObject.get();
    if (!t) {
        engine::log::error("Target Object is not assigned. Please assign a target object in the inspector.");
        return;
    }
    const glm::vec3 goal = t->transform().position();
    if (followTargetPosition) {
        // The smoothness is a share of the way per frame: 0 stays put, 1 arrives at once.
        transform().set_position(slerp_vector(transform().position(), goal + _cameraOffset, cameraFollowSmoothness));
    }
    const engine::Input& in = engine().input();
    if (orbitAroundTarget && in.mouse_button(static_cast<int>(mouseButton))) {
        // The camera has already moved, so the turned offset reaches its position in the next
        // frame.
        _cameraOffset = turned(_cameraOffset, in.axis("Mouse X") * rotationSpeed, {0, 1, 0});
        _cameraOffset = turned(_cameraOffset, in.axis("Mouse Y") * rotationSpeed, {-1, 0, 0});
        transform().look_at(goal);
    }
}

// CameraZoom ----------------------------------------------------------------------------------

void CameraZoom::start() {
    targetCamera = engine::Handle<engine::Camera>(object().get_component<engine::Camera>());
}

void CameraZoom::update() {
    engine::Camera* cam = targetCamera.get();
    if (!cam) return;
    const float scroll = engine().input().axis("Mouse ScrollWheel");
    // Needs zoomMin <= zoomMax, as std::clamp demands. Within the limits, scrolling by 0.1 at
    // sensitivity 10 takes 60 down to 59.
    cam->fieldOfView = std::clamp(cam->fieldOfView - scroll * sensitivity, zoomMin, zoomMax);
}

// CameraTargetOrientationScript ---------------------------------------------------------------

void CameraTargetOrientationScript::start() {
    engine::SceneObject* t = target.get();
    if (!t) return;
    _cameraOffset = transform().position() - t->transform().position();
    transform().look_at(t->transform().position());
}

void CameraTargetOrientationScript::late_update() {
    engine::SceneObject* t = target.get();
    if (!t) return;
    const engine::Input& in = engine().input();
    const int touches = in.touch_count();
    // One finger orbits and two pinch; with no finger down the camera stays where it is, even if
    // the target moves. enableRotation gates just the orbit.
    if (enableRotation && touches == 1) {
        // The clamp caps the turn at rotationSpeedTouch degrees a frame: a swipe of 30 turns no
        // faster than one of 1.
        const float angle = std::clamp(in.touch(0).delta_position.x, -1.0f, 1.0f) * rotationSpeedTouch;
        const glm::vec3 goal = t->transform().position();
        // Taken before the offset is turned, so a turn reaches the position in the next one-finger
        // frame.
        const glm::vec3 wanted = goal + _cameraOffset;
        _cameraOffset = turned(_cameraOffset, angle, {0, 1, 0});
        transform().set_position(slerp_vector(transform().position(), wanted, _smoothness));
        transform().look_at(goal);
    } else if (touches == 2) {
        engine::Camera* cam = object().get_component<engine::Camera>();
        if (!cam) return;
        const engine::Touch a = in.touch(0), b = in.touch(1);
        // The previous finger gap is rebuilt from the deltas, so nothing has to be stored. Fingers
        // going from 200 to 300 apart give -100, which narrows the view for a positive
        // zoomSpeedTouch.
        const float before = glm::length((a.position - a.delta_position) - (b.position - b.delta_position));
        const float now = glm::length(a.position - b.position);
        cam->fieldOfView = std::clamp(cam->fieldOfView + (before - now) * zoomSpeedTouch, kMinFov, kMaxFov);
    }
}

void register_orbit_zoom_cameras(engine::TypeRegistry& reg) {
    reg.add<CameraController>("CameraController")
        .field("followTargetPosition", &CameraController::followTargetPosition)
        .field("targetObject", &CameraController::targetObject)
        .field("cameraFollowSmoothness", &CameraController::cameraFollowSmoothness)
        .range(0, 1)
        .field("orbitAroundTarget", &CameraController::orbitAroundTarget)
        .field("rotationSpeed", &CameraController::rotationSpeed)
        .field_custom("mouseButton", "MouseButtons", decode_mouse_button)
        .reads([](const CameraController& c) { return mouse_button_name(c.mouseButton); })
        .field("_cameraOffset", &CameraController::_cameraOffset)
        .state();
    reg.add<CameraZoom>("CameraZoom")
        .field("targetCamera", &CameraZoom::targetCamera)
        .state()
        .field("zoomMax", &CameraZoom::zoomMax)
        .field("zoomMin", &CameraZoom::zoomMin)
        .field("sensitivity", &CameraZoom::sensitivity);
    using Orbit = CameraTargetOrientationScript;
    reg.add<Orbit>("CameraTargetOrientationScript")
        .field("enableRotation", &Orbit::enableRotation)
        .field("target", &Orbit::target)
        .field("_smoothness", &Orbit::_smoothness)
        .range(0, 1)
        .field("_cameraOffset", &Orbit::_cameraOffset)
        .state()
        .field("rotationSpeedTouch", &Orbit::rotationSpeedTouch)
        .field("zoomSpeedTouch", &Orbit::zoomSpeedTouch)
        .field("rotationSpeedMouse", &Orbit::rotationSpeedMouse)
        .field("zoomSpeedMouse", &Orbit::zoomSpeedMouse)
        .field("_zoomAmountMouse", &Orbit::_zoomAmountMouse)
        .field("_maxToClampMouse", &Orbit::_maxToClampMouse);
}

}  // namespace game
