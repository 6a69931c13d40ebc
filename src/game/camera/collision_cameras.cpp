/*
 * Moves four independent kinds of camera, each of which keeps clear of obstacles in its own way.
 * cca, ccam and CameraCollision_1 cast a line from their pivot to the place the camera wants, and
 * shorten or shift that place when something is hit; without a physics world they treat the line
 * as clear. CamMovement casts nothing and relies on trigger contacts. Rest offsets and arm
 * directions are captured in start() or awake(), before the first update moves the camera away
 * from them.
 */
#include "game/camera/collision_cameras.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "game/camera/camera_angles.h"
#include "game/camera/layer_mask_field.h"

namespace game {

namespace {
// Gap kept in front of a wall, so the near plane stays on this side of it.
constexpr float kWallGap = 0.1f;
constexpr unsigned kAllLayers = ~0u;

// The clamp keeps a long frame from overshooting: once dt times the rate reaches 1, the result is
// b itself.
glm::vec3 lerp_clamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

// With limits 1 and 4 and a fraction of 0.9, a wall at 3 gives an arm of 2.7. A wall at 0.5 first
// gives 0.45, is raised to 1 by the lower limit and then cut to 0.4 by the wall gap.
float collision_arm_length(bool wall, float wall_distance, float keep_fraction, float min, float max) {
    if (!wall) return max;
    const float wanted = std::clamp(wall_distance * keep_fraction, min, max);
    // This cap comes after the clamp on purpose: the wall beats the minimum length, down to an arm
    // of zero.
    return std::min(wanted, std::max(wall_distance - kWallGap, 0.0f));
}

// cca ----------------------------------------------------------------------------------------

void cca::start() {
    // The arm's base direction (1, 1, 1) already lies 45 degrees round in yaw before the pitch is
    // applied, which the 45 taken off here offsets. This happens once, so a target assigned later
    // does not reset the angle.
    if (!target) target = engine::ObjectRef(engine().find_with_tag("Player"));
    if (engine::SceneObject* t = target.get()) rotateAround = t->transform().euler_angles().y - 45.0f;
}

void cca::late_update() {
    engine::SceneObject* t = target.get();
    if (!t) return;
    const engine::Input& in = engine().input();
    const float dt = engine().time().delta_time;
    HorizontalAxis = in.axis("Horizontal");
    VerticalAxis = in.axis("Vertical");

    const glm::vec3 follow = t->transform().position() + glm::vec3(0, 2, 0);
    const glm::quat arm = engine::euler_to_quat({cameraHeight, rotateAround, cameraPan});
    const glm::vec3 d = arm * glm::vec3(1, 1, 1);  // deliberately not normalised: it sets the arm's reach
    // The direction has length 1.73, so a DistanceAway of 1.5 puts the camera about 2.6 units out.
    // The default DistanceUp of -2 cancels the 2 units in `follow`: the arm then starts at the
    // target's origin, while the occlusion line still starts above it.
    camPosition = camMask = follow + glm::vec3(0, DistanceUp, 0) - d * DistanceAway;

    engine::PhysicsWorld* world = engine().physics();
    // Becomes true only when a physics world exists, which is why the second linecast below can
    // use `world` without checking it again.
    bool occluded = false;
    if (world && world->linecast(follow, camMask, hit, CamOcclusion)) {
        occluded = true;
        // A normal whose y is below 0.7 leans more than about 45 degrees from the vertical, so the
        // surface counts as a wall.
        if (std::abs(hit.normal.y) < 0.7f) {
            // A wall: stand half a unit in front of it at the camera's own height.
            camPosition = {hit.point.x + 0.5f * hit.normal.x, camPosition.y, hit.point.z + 0.5f * hit.normal.z};
        } else {
            // A floor or ceiling: keeping the height would leave the camera on its far side.
            camPosition = hit.point + 0.5f * hit.normal;
        }
    }

    smooth = 4.0f;
    const glm::vec3 here = transform().position();
    engine::RaycastHit between;
    // Easing towards the wanted point would cross the wall on the way in: jump when the
    // camera is already on the wall's far side.
    const bool behind = occluded && world->linecast(follow, here, between, CamOcclusion);
    // At 60 frames per second the easing covers about a fifteenth of the remaining way each frame.
    transform().set_position(behind ? camPosition : lerp_clamped(here, camPosition, dt * smooth));
    transform().look_at(t->transform().position());

    // Wrapping comes before this frame's turn is added, so the angle can lie slightly outside
    // 0..360 until the next frame. A start value of -35, from a target yaw of 10, becomes 325, the
    // same direction.
    if (rotateAround > 360.0f) {
        rotateAround = 0.0f;
    } else if (rotateAround < 0.0f) {
        rotateAround += 360.0f;
    }
    rotateAround += HorizontalAxis * camRotateSpeed * dt;
    DistanceAway = std::clamp(DistanceAway + VerticalAxis, minDistance, maxDistance);
}

// ccam ---------------------------------------------------------------------------------------

void ccam::start() {
    // The rig's rotation as stored: its first two components become pitch and yaw.
    const glm::quat q = transform().local_rotation();
    camRotation = {q.x, q.y, q.z, q.w};
    // Has to be read before update() first moves the camera, since this offset is both the place
    // it returns to and the end of the wall test.
    if (engine::SceneObject* cam = target.get()) camera_offset = cam->transform().local_position();
}

void ccam::update() {
    engine::SceneObject* cam = target.get();
    if (!cam) return;
    const engine::Input& in = engine().input();
    camRotation.x -= in.axis("Mouse Y") * cameraSmoothingFactor;
    camRotation.y += in.axis("Mouse X") * cameraSmoothingFactor;
    // Clamped in the stored value, not just in the applied one, so pushing the mouse past the
    // limit builds up no surplus to undo. Yaw is left to wind freely.
    camRotation.x = std::clamp(camRotation.x, lookUpMin, lookUpMax);
    transform().set_local_euler_angles({camRotation.x, camRotation.y, camRotation.x});

    // Tested towards the resting place, not the camera's present one: once pulled in, the
    // camera would otherwise see a clear line, spring back out behind the wall and flicker.
    const glm::vec3 rig = transform().position();
    // Computed after the rig has been turned, so the wall test uses this frame's view direction.
    const glm::vec3 rest = transform().transform_point(camera_offset);
    engine::PhysicsWorld* world = engine().physics();
    if (world && world->linecast(rig, rest, hit, kAllLayers)) {
        // A wall 3 units from the rig puts the camera at local z = -2.9; one nearer than the gap
        // puts it on the rig itself.
        const float arm = std::max(glm::distance(rig, hit.point) - kWallGap, 0.0f);
        cam->transform().set_local_position({0.0f, 0.0f, -arm});
    } else {
        cam->transform().set_local_position(camera_offset);
    }
}

// CameraCollision_1 ----------------------------------------------------------------------------

void CameraCollision_1::awake() {
    // A camera at (0, 3, -4) gives a length of 5 and the direction (0, 0.6, -0.8). One placed
    // exactly on its pivot has no direction, so the default of straight back stays and a division
    // by zero is avoided.
    const glm::vec3 p = transform().local_position();
    distance = glm::length(p);
    if (distance > 0.0f) dollyDir = p / distance;
}

void CameraCollision_1::update() {
    engine::SceneObject* pivot = object().parent();
    if (!pivot) return;
    const glm::vec3 from = pivot->transform().position();
    // Tests the full reach instead of the current arm. Otherwise a shortened arm would find its
    // line clear, grow back towards the wall and be pulled in again.
    const glm::vec3 desired = pivot->transform().transform_point(dollyDir * maxDistance);
    engine::PhysicsWorld* world = engine().physics();
    engine::RaycastHit wall;
    const bool blocked = world && world->linecast(from, desired, wall, kAllLayers);
    distance = collision_arm_length(blocked, blocked ? wall.distance : 0.0f, dis_ray, minDistance, maxDistance);
    const glm::vec3 here = transform().local_position();
    // Projecting both positions onto the arm direction compares them as lengths along the arm,
    // which decides between the jump in and the eased way out.
    const glm::vec3 wanted = dollyDir * distance;
    // In at once (never through the wall), back out gently.
    const bool pull_in = glm::dot(wanted, dollyDir) < glm::dot(here, dollyDir);
    transform().set_local_position(pull_in ? wanted : lerp_clamped(here, wanted, engine().time().delta_time * smooth));
}

// CamMovement ----------------------------------------------------------------------------------

void CamMovement::on_trigger_stay(engine::Collider&) {
    // The physics clock serves as the step's identity: further contacts in the same step see the
    // same value and return. The initial -1 lets the first contact through.
    const double step = engine().time().fixed_time;
    if (step == last_push_step_) return;
    last_push_step_ = step;
    transform().translate({0.0f, 0.2f, -0.2f});
}

void CamMovement::update() {
    if (engine::SceneObject* p = Parent.get()) transform().look_at(p->transform().position());
    if (transform().local_position().y > 4.5f) {
        // Runs opposite to the push, and is scaled by frame time because it happens per frame,
        // whereas the push is a fixed amount per physics step.
        transform().translate(glm::vec3(0.0f, -4.0f, 4.0f) * engine().time().delta_time);
    }
}

// Fields marked state() hold values the components work out for themselves, such as cca's axis
// readings or the arm direction taken in awake(). Settings stay unmarked.
void register_collision_cameras(engine::TypeRegistry& reg) {
    reg.add<cca>("cca")
        .field("DistanceAway", &cca::DistanceAway)
        .field("minDistance", &cca::minDistance)
        .field("maxDistance", &cca::maxDistance)
        .field("DistanceUp", &cca::DistanceUp)
        .field("smooth", &cca::smooth)
        .field("rotateAround", &cca::rotateAround)
        .field("target", &cca::target)
        .field_custom("CamOcclusion", "layer mask",
                      [](cca& c, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
                          return decode_layer_mask_value(j, c.CamOcclusion, err);
                      })
        .reads([](const cca& c) { return engine::codec::layer_mask_of(c.CamOcclusion); })
        .field("cameraHeight", &cca::cameraHeight)
        .field("cameraPan", &cca::cameraPan)
        .field("camRotateSpeed", &cca::camRotateSpeed)
        .field("camPosition", &cca::camPosition)
        .state()
        .field("camMask", &cca::camMask)
        .state()
        .field("HorizontalAxis", &cca::HorizontalAxis)
        .state()
        .field("VerticalAxis", &cca::VerticalAxis)
        .state();
    reg.add<ccam>("ccam")
        .field("cameraSmoothingFactor", &ccam::cameraSmoothingFactor)
        .field("lookUpMax", &ccam::lookUpMax)
        .field("lookUpMin", &ccam::lookUpMin)
        .field("camera_offset", &ccam::camera_offset)
        .state()
        .field("target", &ccam::target)
        .field("camRotation", &ccam::camRotation)
        .state();
    // Holding dis_ray to 0..1 means the kept fraction can never ask for an arm longer than the
    // distance to the wall.
    reg.add<CameraCollision_1>("CameraCollision_1")
        .field("minDistance", &CameraCollision_1::minDistance)
        .field("maxDistance", &CameraCollision_1::maxDistance)
        .field("smooth", &CameraCollision_1::smooth)
        .field("dollyDir", &CameraCollision_1::dollyDir)
        .state()
        .field("distance", &CameraCollision_1::distance)
        .state()
        .field("dis_ray", &CameraCollision_1::dis_ray)
        .range(0, 1);
    reg.add<CamMovement>("CamMovement").field("Parent", &CamMovement::Parent);
}

}  // namespace game
