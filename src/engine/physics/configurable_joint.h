// A hitch between this object's Rigidbody and another body (or, with none, a fixed point in
// the world): a ball joint at `anchor`, the way a trailer hangs on a tow ball.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class btTypedConstraint;

namespace engine {

class Rigidbody;
class PhysicsWorld;

class ConfigurableJoint : public Component {
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    /// The body at the other end; empty ties this body to its place in the world. [Default: none]
    Handle<Rigidbody> connectedBody;
    /// Hitch point in this object's local space. [Units: m] [Default: (0, 0, 0)]
    glm::vec3 anchor{0.0f};
    /// The jointed bodies collide with each other. [Default: false]
    bool enableCollision = false;

    void set_connected_body(Rigidbody* rb);
    void set_enable_collision(bool on);

    void on_enable() override;
    void on_disable() override;

    // Physics internals: (re)creates the constraint when the ends or settings changed.
    void sync(PhysicsWorld& world);
    void release(PhysicsWorld& world);
    void set_world(PhysicsWorld* w) { world_ = w; }
    PhysicsWorld* world() const { return world_; }
    bool is_built() const { return constraint_ != nullptr; }
    bool uses(const void* bullet_body) const;

private:
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btTypedConstraint> constraint_;
    void* built_a_ = nullptr;  // the Bullet bodies the constraint was built for
    void* built_b_ = nullptr;
    bool built_collision_ = false;
};

}  // namespace engine
