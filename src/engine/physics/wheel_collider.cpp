#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Below this rolling speed the slip ratio is taken against this speed, so a car creeping
// or standing still does not read a tiny sideways drift as a slide. [m/s]
constexpr float kSlipSpeedFloor = 3.0f;
// Rolling resistance as a fraction of the load.
constexpr float kRollingResistance = 0.015f;
// Bump stop: extra stiffness once the tyre itself is squeezed (suspension bottomed out).
constexpr float kBumpStopFactor = 10.0f;
constexpr float kTwoPi = 6.28318531f;

}  // namespace

void WheelCollider::on_enable() {
    if (PhysicsWorld* w = engine().physics()) w->add_wheel(this);
}

void WheelCollider::on_disable() {
    if (world_) world_->remove_wheel(this);
    body_ = nullptr;
    grounded_ = false;
}

void WheelCollider::resolve_body(PhysicsWorld& world) {
    body_ = nullptr;
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (Rigidbody* rb = o->get_component<Rigidbody>()) {
            if (rb->world() == &world) body_ = rb;
            break;
        }
    }
    if (body_) ++body_->wheel_count_;
}

void WheelCollider::configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above) {
    substep_threshold_ = speed_threshold;
    substeps_below_ = std::max(1, steps_below);
    substeps_above_ = std::max(1, steps_above);
}

bool WheelCollider::get_ground_hit(WheelHit& out) const {
    if (!grounded_) return false;
    out = hit_;
    return true;
}

void WheelCollider::get_world_pose(glm::vec3& pos, glm::quat& rot) const {
    const Transform& t = transform();
    const glm::quat q = t.rotation();
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    const float travel = std::max(0.0f, suspensionDistance) - compression_;
    pos = t.position() - up * travel;
    rot = q * glm::angleAxis(glm::radians(steer_angle), glm::vec3(0, 1, 0)) * glm::angleAxis(spin_, glm::vec3(1, 0, 0));
}

void WheelCollider::grow_ray_bounds(glm::vec3& lo, glm::vec3& hi) const {
    const Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 end = origin - t.up() * (std::max(suspensionDistance, 0.0f) + std::max(radius, 0.01f));
    lo = glm::min(lo, glm::min(origin, end));
    hi = glm::max(hi, glm::max(origin, end));
}

void WheelCollider::simulate(PhysicsWorld& world, float dt) {
    Rigidbody* rb = body_;
    if (!rb || !rb->in_world_ || !(dt > 0.0f)) {
        grounded_ = false;
        return;
    }
    const float r = std::max(radius, 0.01f);
    const float travel = std::max(suspensionDistance, 0.0f);
    const Transform& t = transform();
    const glm::quat q = t.rotation();
    const glm::vec3 origin = t.position();
    const glm::vec3 up = q * glm::vec3(0, 1, 0);

    RaycastHit ray;
    if (!world.raycast_ignoring(origin, -up, travel + r, layers::kDefaultRaycastMask, rb, ray)) {
        grounded_ = false;
        compression_ = 0.0f;
        hit_ = WheelHit{};
        // A free wheel keeps spinning with the motor, slowed by the brake.
        const float inertia = 0.5f * std::max(mass, 0.1f) * r * r;
        float omega = rpm_ * kTwoPi / 60.0f;
        omega += motor_torque / inertia * dt;
        if (brake_torque > 0.0f) {
            const float slow = brake_torque / inertia * dt;
            omega = std::abs(omega) <= slow ? 0.0f : omega - std::copysign(slow, omega);
        }
        rpm_ = omega * 60.0f / kTwoPi;
        spin_ = std::fmod(spin_ + omega * dt, kTwoPi);
        return;
    }
    grounded_ = true;
    const float extension = std::clamp(ray.distance - r, 0.0f, travel);
    compression_ = travel - extension;
    const float squeeze = std::max(0.0f, r - ray.distance);  // tyre pressed in: bottomed out
    const glm::vec3 centre = origin - up * extension;

    btRigidBody* body = rb->bullet_body();
    const bool forces = !rb->isKinematic;
    const glm::vec3 ground_v = ray.rigidbody ? ray.rigidbody->point_velocity(ray.point) : glm::vec3(0.0f);
    // Tyre forces act at the hub's height: applied at the road they would roll the body far
    // more than a real car's suspension geometry lets it. The tyre measures its sliding at
    // the same point, so that cancelling it cannot overshoot through the body's roll.
    const glm::vec3 at = ray.point + ray.normal * std::min(r, ray.distance);
    const glm::vec3 v = rb->point_velocity(at) - ground_v;

    // Suspension: the share of the body's weight this wheel carries holds it at the target
    // point; the spring and damper act around that point.
    const int wheels = std::max(1, rb->wheel_count());
    const float share = std::max(rb->mass, 0.001f) / static_cast<float>(wheels);
    const float g = rb->useGravity ? glm::length(world.gravity) : 0.0f;
    const float closing = -glm::dot(v, up);  // compression speed
    float load = share * g + spring * (compression_ - std::clamp(targetPosition, 0.0f, 1.0f) * travel) +
                 damper * closing + spring * kBumpStopFactor * squeeze;
    load = std::max(0.0f, load);

    // Tyre frame on the ground.
    const glm::vec3 n = ray.normal;
    glm::vec3 heading = q * glm::angleAxis(glm::radians(steer_angle), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
    heading -= n * glm::dot(heading, n);
    const float hl = glm::length(heading);
    const glm::vec3 fwd = hl > 1e-6f ? heading / hl : glm::vec3(0, 0, 1);
    const glm::vec3 side = glm::cross(n, fwd);
    const float vf = glm::dot(v, fwd);
    const float vs = glm::dot(v, side);

    // Demands: what the tyre would need to push to do its job this step. The mass a push at
    // the hub moves is the body's effective mass there (its roll and yaw count), shared by
    // the body's wheels so that all of them together never overshoot.
    const btVector3 rel = bt::to_bt(at) - body->getCenterOfMassPosition();
    const auto effective_mass = [&](const glm::vec3& dir) {
        const btVector3 rxd = rel.cross(bt::to_bt(dir));
        const float k = body->getInvMass() + rxd.dot(body->getInvInertiaTensorWorld() * rxd);
        return k > 0.0f ? 1.0f / (k * static_cast<float>(wheels)) : share;
    };
    const float lateral_need = -vs * effective_mass(side) / dt;
    const float long_cancel = effective_mass(fwd) / dt;  // stops the wheel's forward roll in one step
    float long_need = motor_torque / r;
    const float brake_max = std::max(0.0f, brake_torque) / r;
    if (brake_max > 0.0f) long_need -= std::copysign(std::min(brake_max, std::abs(vf) * long_cancel), vf);
    long_need -= std::clamp(vf, -1.0f, 1.0f) * kRollingResistance * load;

    // Friction circle (an ellipse with different stiffness along and across).
    const float grip_f = load * std::max(forwardStiffness, 0.0f);
    const float grip_s = load * std::max(sidewaysStiffness, 0.0f);
    const float nf = grip_f > 0.0f ? long_need / grip_f : (long_need != 0.0f ? 1e9f : 0.0f);
    const float ns = grip_s > 0.0f ? lateral_need / grip_s : (lateral_need != 0.0f ? 1e9f : 0.0f);
    const float demand = std::sqrt(nf * nf + ns * ns);
    const float scale = demand > 1.0f ? 1.0f / demand : 1.0f;
    const float long_force = grip_f > 0.0f ? nf * scale * grip_f : 0.0f;
    const float lat_force = grip_s > 0.0f ? ns * scale * grip_s : 0.0f;

    // What grip could not hold is slip.
    const float slide = vs * (1.0f - scale);
    const float roll_speed = std::max(std::abs(vf), kSlipSpeedFloor);
    hit_.sideways_slip = slide / roll_speed;
    hit_.forward_slip = grip_f > 0.0f ? (long_need - long_force) / grip_f : 0.0f;
    hit_.point = ray.point;
    hit_.normal = n;
    hit_.collider = ray.collider;
    hit_.force = load;

    // Spin for the drawn wheel and rpm: rolling, locked by a brake beyond grip, or spinning
    // with the surplus drive.
    float omega = vf / r;
    if (brake_max > 0.0f && brake_max >= std::abs(vf) * long_cancel && std::abs(vf) > 0.05f &&
        hit_.forward_slip != 0.0f) {
        omega = 0.0f;
    } else if ((hit_.forward_slip > 0.0f && motor_torque > 0.0f) || (hit_.forward_slip < 0.0f && motor_torque < 0.0f)) {
        omega += hit_.forward_slip * kSlipSpeedFloor / r;
    }
    rpm_ = omega * 60.0f / kTwoPi;
    spin_ = std::fmod(spin_ + omega * dt, kTwoPi);

    if (!forces) return;
    if (motor_torque != 0.0f) body->activate(true);
    const btVector3 com = body->getCenterOfMassPosition();
    const glm::vec3 tyre = fwd * long_force + side * lat_force;
    body->applyForce(bt::to_bt(up * load), bt::to_bt(centre) - com);
    body->applyForce(bt::to_bt(tyre), bt::to_bt(at) - com);
    if (ray.rigidbody && !ray.rigidbody->isKinematic && ray.rigidbody->bullet_body()) {
        btRigidBody* other = ray.rigidbody->bullet_body();
        other->applyForce(bt::to_bt(-(tyre + up * load)), bt::to_bt(ray.point) - other->getCenterOfMassPosition());
        other->activate(true);
    }
}

}  // namespace engine
