// A raycast wheel: a suspension ray from the wheel's object down its up axis, a spring and
// damper that hold the body up, and a tyre that drives, brakes and grips at the contact.
//
// The tyre grips like a constraint: each step it cancels the contact patch's sideways (and,
// when braking, forward) sliding up to the friction limit μ·load·stiffness, shared by both
// directions (friction circle). What grip cannot cancel is slip:
//   sideways_slip = sliding speed across the tyre that grip could not hold, divided by the
//                   wheel's rolling speed (at least 3 m/s); the tangent of the sliding angle.
//                   A tyre inside its grip reads 0; 0.07 is a slide of 1.4 m/s at 20 m/s
//                   (0.2 m/s when slow) — visible skidding; below 0.01 the tyre holds.
//   forward_slip  = longitudinal demand (drive or brake force) beyond the grip, as a fraction
//                   of the grip: 0 while rolling or braking within grip, > 0 spinning,
//                   < 0 locked.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

namespace engine {

struct WheelHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Collider* collider = nullptr;
    float force = 0.0f;  // suspension force [N]
    float forward_slip = 0.0f;
    float sideways_slip = 0.0f;
};

class WheelCollider : public Component {
public:
    /// Mass of the wheel, for its spin. [Units: kg] [Limit: > 0] [Default: 20]
    float mass = 20.0f;
    /// Tyre radius. [Units: m] [Limit: > 0] [Default: 0.35]
    float radius = 0.35f;
    /// Suspension travel below the wheel object's position. [Units: m] [Limit: >= 0] [Default: 0.2]
    float suspensionDistance = 0.2f;
    /// Spring rate. [Units: N/m] [Limit: >= 0] [Default: 35000]
    float spring = 35000.0f;
    /// Damper rate. [Units: N·s/m] [Limit: >= 0] [Default: 4500]
    float damper = 4500.0f;
    /// Rest point of the loaded suspension along its travel: 0 fully extended, 1 fully
    /// compressed. [Limit: 0..1] [Default: 0.5]
    float targetPosition = 0.5f;
    /// Grip multipliers along and across the tyre (μ = 1 × stiffness). [Limit: >= 0] [Default: 1]
    float forwardStiffness = 1.0f;
    float sidewaysStiffness = 1.0f;

    // Driving inputs (read every step) --------------------------------------------------------
    float motor_torque = 0.0f;  // N·m, positive drives forward
    float brake_torque = 0.0f;  // N·m, >= 0
    float steer_angle = 0.0f;   // degrees about the wheel's up axis, positive turns right

    bool is_grounded() const { return grounded_; }
    bool get_ground_hit(WheelHit& out) const;
    // Centre and rotation of the tyre as drawn (suspension travel, steering and spin).
    void get_world_pose(glm::vec3& pos, glm::quat& rot) const;
    float rpm() const { return rpm_; }
    // Accepted for scene compatibility: the wheel solves once per physics step at any speed.
    void configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above);
    // Suspension compression: 0 fully extended .. suspensionDistance fully compressed.
    float compression() const { return compression_; }

    void on_enable() override;
    void on_disable() override;

    // Physics internals: runs before the Bullet step.
    void simulate(PhysicsWorld& world, float dt);
    // Grows lo..hi to hold the ground ray of the next simulate().
    void grow_ray_bounds(glm::vec3& lo, glm::vec3& hi) const;
    Rigidbody* body() const { return body_; }
    void resolve_body(PhysicsWorld& world);
    void forget_body() {
        body_ = nullptr;
        grounded_ = false;
    }
    void set_world(PhysicsWorld* w) { world_ = w; }
    PhysicsWorld* world() const { return world_; }

private:
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    WheelHit hit_;
    bool grounded_ = false;
    float compression_ = 0.0f;
    float rpm_ = 0.0f;
    float spin_ = 0.0f;  // radians, for the drawn pose
    float substep_threshold_ = 0.0f;
    int substeps_below_ = 1;
    int substeps_above_ = 1;
};

}  // namespace engine
