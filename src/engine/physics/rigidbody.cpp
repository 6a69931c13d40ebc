/*
 * Couples a scene object to a Bullet rigid body whose single compound shape holds the shapes of
 * the attached colliders. Bullet's origin sits at the centre of mass while the object's origin may
 * lie elsewhere, so poses are shifted by the rotated centerOfMass on the way in and back on the
 * way out. The world first calls rebuild(), which puts the body into the simulation; then, around
 * each Bullet step, read_pose() carries object moves in and write_pose() carries results out. The
 * synced pose links the two: a dynamic body is teleported when its object no longer matches it.
 * Forces count only once the body is in the world.
 */
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

// Drag as the game means it (the velocity loses drag·dt of itself each step) turned into
// Bullet's damping, which keeps (1 - d)^dt of the velocity per step.
float to_bullet_damping(float drag, float dt) {
    // The tests are negated so that NaN also gives no damping.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    // Each step should keep 1 / (1 + drag·dt) of the velocity. Bullet raises its own factor to the
    // power dt, so the power 1/dt here cancels that. With drag 1 and dt 0.02 a step keeps 1/1.02 =
    // 0.980; to the power 50 that is 0.372, a damping of about 0.628.
    const float keep = std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

// Poses that differ by less than this are the same pose read back through the hierarchy.
constexpr float kTeleportEpsilon = 1e-5f;

bool same_pose(const glm::vec3& p0, const glm::quat& q0, const glm::vec3& p1, const glm::quat& q1) {
    const glm::vec3 d = p0 - p1;
    if (std::abs(d.x) > kTeleportEpsilon || std::abs(d.y) > kTeleportEpsilon || std::abs(d.z) > kTeleportEpsilon) {
        return false;
    }
    // q and -q are the same rotation, so the sign of the dot product is dropped before comparing
    // it with 1.
    return std::abs(std::abs(glm::dot(q0, q1)) - 1.0f) < kTeleportEpsilon;
}

}  // namespace

Rigidbody::Rigidbody() {
    compound_ = std::make_unique<btCompoundShape>(false, 4);
    // Mass and inertia are placeholders until apply_mass_properties() runs. There is no motion
    // state: poses are copied by read_pose() and write_pose().
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound_.get(), btVector3(1, 1, 1));
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(&proxy_);
    // Without this flag Bullet would overwrite the body's gravity with the world's when it is
    // added, undoing useGravity.
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    proxy_.body = this;
}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove_body(this);
}

void Rigidbody::on_enable() {
    if (PhysicsWorld* w = engine().physics()) w->add_body(this);
}

void Rigidbody::on_disable() {
    if (world_) world_->remove_body(this);
    // Drops the remembered pose, so that a later read_pose() can't mistake it for a current one.
    synced_ = false;
}

// Counts ancestors: 0 for a root object, 1 for its child. Writing poses back in this order places
// a parent before the children that move with it.
int Rigidbody::depth() const {
    int d = 0;
    for (const SceneObject* o = object().parent(); o; o = o->parent()) ++d;
    return d;
}

void Rigidbody::detach_collider(Collider* c) {
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it == children_.end()) return;
    // Take the shape out at once: the collider may be freed before the next rebuild, and a ray
    // cast in between must not reach it.
    const auto index = static_cast<int>(it - children_.begin());
    compound_->removeChildShapeByIndex(index);
    // Bullet moves the last child into the freed slot; keep the index map in step.
    children_[static_cast<size_t>(index)] = children_.back();
    // Removing B from A, B, C leaves A, C in both lists. The next removal finds its shape by the
    // position in children_, so the two orders must stay equal.
    children_.pop_back();
    // Centre of mass and inertia still count the removed shape until the rebuild.
    needs_rebuild_ = true;
    if (world_) world_->mark_structure_dirty();
}

// Builds the compound anew from children_, in the same order, and puts the body back at its
// object's pose. The body is out of the Bullet world meanwhile, and mass properties are set before
// it returns because Bullet sorts bodies into static and moving ones as they are added.
void Rigidbody::rebuild(PhysicsWorld& world) {
    needs_rebuild_ = false;
    btDiscreteDynamicsWorld& bw = world.bullet_world();
    if (in_world_) {
        bw.removeRigidBody(body_.get());
        in_world_ = false;
    }
    while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);

    const Transform& t = transform();
    const glm::vec3 body_pos = t.position();
    const glm::quat body_rot = t.rotation();
    const glm::quat inv_rot = glm::inverse(body_rot);

    // Child frames relative to the body object, and the centre of mass they give.
    struct Local {
        glm::vec3 p;
        glm::quat q;
    };
    std::vector<Local> locals;
    locals.reserve(children_.size());
    glm::vec3 weighted(0.0f);
    float total = 0.0f;
    for (Collider* c : children_) {
        // Goes first, since the scale, volume and shape of the collider are read below.
        c->ensure_shape();
        const Transform& ct = c->transform();
        const glm::vec3 cp = ct.position() + ct.rotation() * (c->center * c->built_scale_);
        // Undoes the body's position and rotation but not its scale, so these offsets and
        // centerOfMass are in world-sized units along the body's axes.
        Local l{inv_rot * (cp - body_pos), inv_rot * ct.rotation()};
        locals.push_back(l);
        // The floor keeps total above zero even when each collider has no volume, so the division
        // below is defined.
        const float v = std::max(c->volume(c->built_scale_), 1e-6f);
        weighted += l.p * v;
        total += v;
    }
    // Average of the collider centres weighted by volume: volumes 1 at x = 0 and 3 at x = 2 give x
    // = 6/4 = 1.5. A centre given through set_center_of_mass() is kept.
    if (!custom_com_) centerOfMass = total > 0.0f ? weighted / total : glm::vec3(0.0f);
    for (size_t i = 0; i < children_.size(); ++i) {
        // Shifted so that the compound's origin is the centre of mass. In the example above the
        // children land at x = -1.5 and 0.5.
        compound_->addChildShape(bt::to_bt(locals[i].p - centerOfMass, locals[i].q), children_[i]->shape());
    }
    compound_->recalculateLocalAabb();

    body_->setWorldTransform(bt::to_bt(body_pos + body_rot * centerOfMass, body_rot));
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    // The synced pose is the object's own, not the shifted one Bullet holds.
    synced_position_ = body_pos;
    synced_rotation_ = body_rot;
    synced_ = true;
    apply_mass_properties();
    // The mask accepts every group, so layer rules are not expressed in these two values.
    bw.addRigidBody(body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    in_world_ = true;
    apply_flags();
}

void Rigidbody::apply_mass_properties() {
    proxy_.dynamic = !isKinematic;
    int flags = body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body_->setCollisionFlags(flags);
        // Zero mass keeps forces and contacts from moving the body.
        body_->setMassProps(0.0f, btVector3(0, 0, 0));
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body_->setCollisionFlags(flags);
        // An unusable mass counts as 1 for Bullet; the field itself is left alone.
        const float m = mass > 0.0f && std::isfinite(mass) ? mass : 1.0f;
        btVector3 inertia(0, 0, 0);
        // A solid ball has inertia 2/5·m·r², which for r = 0.5 is the 0.1·m used below. Bullet
        // reads zero inertia as an axis that can't turn, so a body without shapes needs some
        // value.
        if (compound_->getNumChildShapes() > 0) {
            compound_->calculateLocalInertia(m, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * m);  // a body without shapes: a 0.5 m ball
        }
        body_->setMassProps(m, inertia);
        // Has to be forced: the plain setter refuses to leave DISABLE_DEACTIVATION, which a body
        // that was kinematic still carries.
        body_->forceActivationState(ACTIVE_TAG);
        body_->activate(true);
    }
    // setMassProps() changes only the local inertia; torques use the world one derived here.
    body_->updateInertiaTensor();
}

// Hands the drag, freeze and gravity fields to Bullet. Damping is worked out for the last step's
// length, so it fits only steps of that length.
void Rigidbody::apply_flags() {
    const float dt = world_ ? world_->last_step() : 0.02f;
    body_->setDamping(to_bullet_damping(std::max(0.0f, drag), dt), to_bullet_damping(std::max(0.0f, angularDrag), dt));
    // A factor of 0 blocks turning about that world axis, 1 leaves it free; the linear factor does
    // the same for movement.
    body_->setAngularFactor(
        btVector3(freezeRotationX ? 0.0f : 1.0f, freezeRotationY ? 0.0f : 1.0f, freezeRotationZ ? 0.0f : 1.0f));
    body_->setLinearFactor(
        btVector3(freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f, freezePositionZ ? 0.0f : 1.0f));
    const glm::vec3 g = world_ && useGravity ? world_->gravity : glm::vec3(0.0f);
    body_->setGravity(bt::to_bt(g));
}

void Rigidbody::read_pose(float dt) {
    // proxy_.dynamic is the opposite of isKinematic whenever set_kinematic() has finished, so
    // equal values mean the field was changed behind its back.
    if (proxy_.dynamic == isKinematic) {
        // Game code wrote isKinematic directly.
        const bool want = isKinematic;
        isKinematic = !want;
        set_kinematic(want);
    }
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    if (isKinematic) {
        const btTransform old = body_->getWorldTransform();
        const btTransform now = bt::to_bt(p + q * centerOfMass, q);
        // A kinematic body moved by game code pushes dynamic ones with the speed of its move.
        btVector3 lin(0, 0, 0), ang(0, 0, 0);
        // A move of 0.1 m in a 0.02 s step gives 5 m/s. Without a synced pose the velocity stays
        // zero, so a body just switched to kinematic gets no speed from an outdated pose.
        if (dt > 0.0f && synced_) btTransformUtil::calculateVelocity(old, now, dt, lin, ang);
        body_->setWorldTransform(now);
        body_->setInterpolationWorldTransform(now);
        body_->setLinearVelocity(lin);
        body_->setAngularVelocity(ang);
        synced_position_ = p;
        synced_rotation_ = q;
        synced_ = true;
        return;
    }
    // An unmoved object leaves Bullet's pose in charge. Otherwise the body is teleported, keeping
    // its velocity, and woken.
    if (synced_ && same_pose(p, q, synced_position_, synced_rotation_)) return;
    body_->setWorldTransform(bt::to_bt(p + q * centerOfMass, q));
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->activate(true);
    synced_position_ = p;
    synced_rotation_ = q;
    synced_ = true;
}

void Rigidbody::write_pose() {
    // A sleeping body hasn't moved, so its object is left untouched.
    if (!body_->isActive()) return;
    const btTransform& w = body_->getWorldTransform();
    const glm::quat q = glm::normalize(bt::to_glm(w.getRotation()));
    // Reverses the shift made in read_pose(): with centerOfMass (0, -0.5, 0), no rotation and
    // Bullet's origin at y = 2, the object goes to y = 2.5.
    const glm::vec3 p = bt::to_glm(w.getOrigin()) - q * centerOfMass;
    Transform& t = transform();
    t.set_position(p);
    t.set_rotation(q);
    // Read back rather than taken from p and q, because the trip through the parents' transforms
    // can round them, and read_pose() will compare against what the transform returns.
    synced_position_ = t.position();
    synced_rotation_ = t.rotation();
    synced_ = true;
}

// Only clears the flag and removes nothing from Bullet; afterwards rebuild() skips the removal and
// forces are ignored.
void Rigidbody::release_bullet() {
    in_world_ = false;
}

// Velocities and forces -------------------------------------------------------------------------

glm::vec3 Rigidbody::velocity() const {
    return bt::to_glm(body_->getLinearVelocity());
}

void Rigidbody::set_velocity(const glm::vec3& v) {
    // A kinematic body takes its velocity from the movement of its object in read_pose().
    if (isKinematic) return;
    body_->setLinearVelocity(bt::to_bt(v));
    body_->activate(true);
}

glm::vec3 Rigidbody::angular_velocity() const {
    return bt::to_glm(body_->getAngularVelocity());
}

void Rigidbody::set_angular_velocity(const glm::vec3& w) {
    if (isKinematic) return;
    body_->setAngularVelocity(bt::to_bt(w));
    body_->activate(true);
}

glm::vec3 Rigidbody::point_velocity(const glm::vec3& world_point) const {
    // Bullet wants the offset from the centre of mass along world axes and returns v + ω × r: spin
    // (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return bt::to_glm(body_->getVelocityInLocalPoint(bt::to_bt(world_point) - body_->getCenterOfMassPosition()));
}

// Force and Acceleration add up until the next Bullet step, while Impulse and VelocityChange alter
// the velocity at once. An impulse of 10 on a mass of 2 adds 5 m/s.
void Rigidbody::add_force(const glm::vec3& f, ForceMode mode) {
    if (isKinematic || !in_world_) return;
    const btVector3 v = bt::to_bt(f);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again, so the result doesn't depend on it.
            body_->applyCentralForce(v * mass);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            // Setting a velocity bypasses the linear factor, so frozen axes are masked out by
            // hand.
            body_->setLinearVelocity(body_->getLinearVelocity() + v * body_->getLinearFactor());
            break;
    }
    body_->activate(true);
}

void Rigidbody::add_relative_force(const glm::vec3& local_f, ForceMode mode) {
    add_force(transform().rotation() * local_f, mode);
}

void Rigidbody::add_force_at_position(const glm::vec3& f, const glm::vec3& world_point, ForceMode mode) {
    if (isKinematic || !in_world_) return;
    const btVector3 rel = bt::to_bt(world_point) - body_->getCenterOfMassPosition();
    const btVector3 v = bt::to_bt(f);
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(v, rel);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(v * mass, rel);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(v, rel);
            break;
        case ForceMode::VelocityChange:
            // The centre of mass gains v whatever the mass, and the lever arm rel adds spin as for
            // an impulse.
            body_->applyImpulse(v * mass, rel);
            break;
    }
    body_->activate(true);
}

void Rigidbody::add_torque(const glm::vec3& t, ForceMode mode) {
    if (isKinematic || !in_world_) return;
    const btVector3 v = bt::to_bt(t);
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(v);
            break;
        case ForceMode::Acceleration:
            // Torque is inertia times angular acceleration; Bullet stores the inverse inertia,
            // hence the inversion.
            body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * v);
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(v);
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + v);
            break;
    }
    body_->activate(true);
}

// State -----------------------------------------------------------------------------------------

void Rigidbody::set_kinematic(bool on) {
    // Both values are compared, since the field alone may have been written directly.
    if (isKinematic == on && proxy_.dynamic == !on) return;
    isKinematic = on;
    if (!world_ || !in_world_) {
        // Mass and flags follow in rebuild() when the body enters the world.
        proxy_.dynamic = !on;
        return;
    }
    // The body leaves every trigger it is in; if it still overlaps one as a kinematic body,
    // the next step reports a fresh enter.
    world_->end_overlaps_of_body(this);
    btDiscreteDynamicsWorld& bw = world_->bullet_world();
    // Bullet decides whether a body is static or moving when it is added, so the switch needs a
    // removal and a fresh add around the new mass.
    bw.removeRigidBody(body_.get());
    apply_mass_properties();
    bw.addRigidBody(body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    apply_flags();
    synced_ = false;
}

void Rigidbody::set_use_gravity(bool on) {
    useGravity = on;
    apply_flags();
    body_->activate(true);
}

void Rigidbody::set_mass(float m) {
    // Zero, negative, infinite and NaN masses are ignored and the old one stays.
    if (!(m > 0.0f) || !std::isfinite(m)) return;
    mass = m;
    // A kinematic body just stores the mass, which takes effect when it turns dynamic.
    if (in_world_ && !isKinematic) apply_mass_properties();
}

void Rigidbody::move_position(const glm::vec3& p) {
    transform().set_position(p);
    // A dynamic body is teleported now. A kinematic one waits for the step's read_pose(), whose
    // real dt turns the move into a velocity.
    if (!isKinematic && in_world_) read_pose(0.0f);
}

void Rigidbody::move_rotation(const glm::quat& q) {
    transform().set_rotation(q);
    if (!isKinematic && in_world_) read_pose(0.0f);
}

void Rigidbody::set_center_of_mass(const glm::vec3& local) {
    centerOfMass = local;
    custom_com_ = true;
    // The child shapes are placed relative to this point, so they must be laid out again.
    needs_rebuild_ = true;
    if (world_) world_->mark_structure_dirty();
}

glm::vec3 Rigidbody::world_center_of_mass() const {
    if (in_world_) return bt::to_glm(body_->getCenterOfMassPosition());
    return transform().transform_point(centerOfMass);
}

void Rigidbody::sleep() {
    if (isKinematic) return;
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wake() {  // NOLINT(bugprone-virtual-near-miss)
    if (isKinematic) return;
    body_->activate(true);
}

bool Rigidbody::is_sleeping() const {
    return body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::set_freeze_rotation(bool on) {
    // Replaces whatever was set for the single axes; frozen positions are unaffected.
    freezeRotationX = freezeRotationY = freezeRotationZ = on;
    apply_flags();
}

}  // namespace engine
