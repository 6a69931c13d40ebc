// A simulated body. Its solid colliders (on its own object and on child objects without a
// body of their own) form one compound shape whose origin is the centre of mass.
//
// The body follows its object's Transform: a kinematic body, or a dynamic body whose object
// was moved by game code, takes the object's pose before the step; a dynamic body writes its
// pose to the object after the step.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Scene fields: units, ranges and descriptions are in the registration (physics_types.cpp).
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool interpolate = false;
    /// Centre of mass in the object's local space; when no scene sets it, the centre of the
    /// colliders' volumes. [Units: m] [Default: auto]
    glm::vec3 centerOfMass{0.0f};
    /// Rotation about the world axis is frozen. [Default: false each]
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    /// Movement along the world axis is frozen. [Default: false each]
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;

    // Velocities ------------------------------------------------------------------------------
    glm::vec3 velocity() const;
    void set_velocity(const glm::vec3& v);
    glm::vec3 angular_velocity() const;  // rad/s, world
    void set_angular_velocity(const glm::vec3& w);
    glm::vec3 point_velocity(const glm::vec3& world_point) const;

    // Forces (applied in the next step) ------------------------------------------------------
    void add_force(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void add_relative_force(const glm::vec3& local_f, ForceMode mode = ForceMode::Force);
    void add_force_at_position(const glm::vec3& f, const glm::vec3& world_point, ForceMode mode = ForceMode::Force);
    void add_torque(const glm::vec3& t, ForceMode mode = ForceMode::Force);

    // State -----------------------------------------------------------------------------------
    void set_kinematic(bool on);
    bool is_kinematic() const { return isKinematic; }
    void set_use_gravity(bool on);
    void set_mass(float m);
    // Moves a kinematic body (or teleports a dynamic one) to a world pose.
    void move_position(const glm::vec3& p);
    void move_rotation(const glm::quat& q);
    void set_center_of_mass(const glm::vec3& local);
    bool has_custom_center_of_mass() const { return custom_com_; }
    glm::vec3 world_center_of_mass() const;
    void sleep();
    // The pair of sleep(), not a creation callback.
    void wake();  // NOLINT(bugprone-virtual-near-miss)
    bool is_sleeping() const;
    void set_freeze_rotation(bool on);

    // Callbacks -------------------------------------------------------------------------------
    void on_enable() override;
    void on_disable() override;

    // Physics internals -----------------------------------------------------------------------
    btRigidBody* bullet_body() const { return body_.get(); }
    const std::vector<Collider*>& child_colliders() const { return children_; }
    void rebuild(PhysicsWorld& world);
    void detach_collider(Collider* c);
    void read_pose(float dt);
    void write_pose();
    int wheel_count() const { return wheel_count_; }
    PhysicsWorld* world() const { return world_; }
    void set_world(PhysicsWorld* w) { world_ = w; }
    void release_bullet();  // the world is going away
    void apply_flags();     // gravity, damping, freezes
    int depth() const;

private:
    friend class PhysicsWorld;
    friend class WheelCollider;
    void apply_mass_properties();

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> children_;  // parallel to the compound's children
    PhysicsProxy proxy_;
    bool in_world_ = false;
    bool custom_com_ = false;
    bool needs_rebuild_ = true;
    int wheel_count_ = 0;
    // The pose last written to (or read from) the object: a different pose means game code
    // moved the object and the body is teleported.
    glm::vec3 synced_position_{0.0f};
    glm::quat synced_rotation_{1, 0, 0, 0};
    bool synced_ = false;
};

}  // namespace engine
