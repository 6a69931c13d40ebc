/*
 * Keeps one Bullet point-to-point constraint in line with the component's settings. Enabling only
 * registers the joint with the PhysicsWorld, and the setters only store values. The world's step
 * then calls sync(), which compares the wanted bodies and collision flag with those last built and
 * rebuilds on a difference; release() undoes the build.
 */
#include "engine/physics/configurable_joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::~ConfigurableJoint() {
    // world_ is null once the joint has been removed or the world destroyed, so nothing is removed
    // twice.
    if (world_) world_->remove_joint(this);
}

void ConfigurableJoint::on_enable() {
    if (PhysicsWorld* w = engine().physics()) w->add_joint(this);
}

void ConfigurableJoint::on_disable() {
    if (world_) world_->remove_joint(this);
}

void ConfigurableJoint::set_connected_body(Rigidbody* rb) {
    connectedBody = Handle<Rigidbody>(rb);
}

void ConfigurableJoint::set_enable_collision(bool on) {
    enableCollision = on;
}

bool ConfigurableJoint::uses(const void* bullet_body) const {
    return constraint_ && (built_a_ == bullet_body || built_b_ == bullet_body);
}

void ConfigurableJoint::release(PhysicsWorld& world) {
    // Bullet holds a raw pointer, so the constraint leaves its world before reset() frees it.
    if (constraint_) world.bullet_world().removeConstraint(constraint_.get());
    constraint_.reset();
    built_a_ = built_b_ = nullptr;
}

void ConfigurableJoint::sync(PhysicsWorld& world) {
    Rigidbody* own = object().get_component<Rigidbody>();
    btRigidBody* a = own && own->world() == &world && own->bullet_body()->isInWorld() ? own->bullet_body() : nullptr;
    Rigidbody* other = connectedBody.get();
    btRigidBody* b =
        other && other->world() == &world && other->bullet_body()->isInWorld() ? other->bullet_body() : nullptr;
    if (other && !b) a = nullptr;  // the other end is not simulated (yet): no joint for now
    if (a == built_a_ && b == built_b_ && enableCollision == built_collision_ && (constraint_ || !a)) return;
    release(world);
    if (!a || a == b) return;
    // The hitch point, where it is now, in each body's centre-of-mass frame: the bodies stay
    // as they are when the joint is made.
    const btVector3 hitch = bt::to_bt(transform().transform_point(anchor));
    // With the centre of mass at x = 3, unrotated, a hitch at x = 5 gives a pivot at x = 2.
    const btVector3 in_a = a->getCenterOfMassTransform().inverse() * hitch;
    if (b) {
        const btVector3 in_b = b->getCenterOfMassTransform().inverse() * hitch;
        constraint_ = std::make_unique<btPoint2PointConstraint>(*a, *b, in_a, in_b);
    } else {
        constraint_ = std::make_unique<btPoint2PointConstraint>(*a, in_a);
    }
    // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
    world.bullet_world().addConstraint(constraint_.get(), !enableCollision);
    // A sleeping body would not react to its new constraint.
    a->activate(true);
    if (b) b->activate(true);
    built_a_ = a;
    built_b_ = b;
    built_collision_ = enableCollision;
}

}  // namespace engine
