#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {
namespace {

// A ray longer than this is treated as unlimited: far beyond any level, short enough that
// Bullet's ray arithmetic stays finite.
constexpr float kUnlimitedRay = 100000.0f;
// Contact points this far apart still count as touching (Bullet keeps points a little before
// they touch and after they part).
constexpr float kContactSlop = 0.01f;
// Two colliders that touched stay one contact while they are no further apart than this:
// a car held against a wall jitters by millimetres, and its manifold may lose every point
// for a step, without hitting the wall again. [Units: m]
constexpr float kContactMargin = 0.05f;
constexpr size_t kReservedPairs = 1024;

const PhysicsProxy* proxy_of(const btCollisionObject* o) {
    return static_cast<const PhysicsProxy*>(o->getUserPointer());
}

// The layer matrix, plus the rules of which pairs are worth Bullet's narrow phase at all:
// a trigger reports only bodies (a static trigger never sees a static collider), solid
// contacts need a dynamic side, and a body's triggers never see the body itself.
struct LayerFilter final : btOverlapFilterCallback {
    const unsigned* masks = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = proxy_of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const auto* b = proxy_of(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (!(masks[a->layer] & layers::bit(b->layer))) return false;
        if (a->body && a->body == b->body) return false;
        if (a->trigger || b->trigger) return a->body != nullptr || b->body != nullptr;
        return a->dynamic || b->dynamic;
    }
};

// Nearest hit with the layer mask tested before Bullet looks at the shape. Everything it
// needs is in the proxy behind the object's user pointer; the per-child layer test runs only
// for a compound that has a child on a layer the mask leaves out.
struct MaskedRay final : btCollisionWorld::ClosestRayResultCallback {
    MaskedRay(const btVector3& from, const btVector3& to, unsigned m, bool trig, const Rigidbody* ign)
        : ClosestRayResultCallback(from, to), mask(m), triggers(trig), ignore(ign) {
        // Bullet's default convex ray test is off by centimetres on large boxes (a ground slab).
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return wanted(proxy, mask, triggers, ignore); }
    static bool wanted(const btBroadphaseProxy* proxy, unsigned mask, bool triggers, const Rigidbody* ignore) {
        const auto* p = proxy_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!p || !(mask & p->ray_layers)) return false;
        if (p->trigger && !triggers) return false;
        return ignore == nullptr || p->body != ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const auto* p = proxy_of(r.m_collisionObject);
        if (p && !p->collider && p->body && (p->ray_layers & ~mask)) {
            // A compound with a child on a layer the mask leaves out: is it this child?
            const auto& kids = p->body->child_colliders();
            if (child >= 0 && child < static_cast<int>(kids.size()) &&
                !(mask & layers::bit(kids[static_cast<size_t>(child)]->physics_layer()))) {
                return m_closestHitFraction;
            }
        }
        child_index = child;
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
    unsigned mask;
    bool triggers;
    const Rigidbody* ignore;
    int child_index = -1;
};

// Where the ray from -> to enters a box of half extents `h` centred at the origin of its own
// frame, as a fraction of the ray, with the outward face normal. False when it misses or
// starts inside (the caller then leaves the box to Bullet).
bool ray_box(const btVector3& from, const btVector3& to, const btVector3& h, btScalar& t_hit, btVector3& normal) {
    const btVector3 d = to - from;
    btScalar t0 = 0.0f;
    btScalar t1 = 1.0f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (from[i] > -h[i] && from[i] < h[i] && d[i] == 0.0f) continue;
        if (d[i] == 0.0f) return false;
        const btScalar inv = 1.0f / d[i];
        btScalar a = (-h[i] - from[i]) * inv;
        btScalar b = (h[i] - from[i]) * inv;
        if (a > b) std::swap(a, b);
        if (a > t0) {
            t0 = a;
            axis = i;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside
    t_hit = t0;
    normal = btVector3(0, 0, 0);
    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// The broad phase's walk of one ray, as btCollisionWorld::rayTest does it, with boxes (alone or
// as the children of a compound: every ground tile, wall, building and car body) tested exactly
// in their own frame instead of by Bullet's iterative convex cast. Other shapes go to Bullet.
struct BoxAwareRay final : btBroadphaseRayCallback {
    BoxAwareRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : from_(from), to_(to), result(cb) {
        from_t.setIdentity();
        from_t.setOrigin(from);
        to_t.setIdentity();
        to_t.setOrigin(to);
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0.0f) return false;
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(const_cast<btCollisionObject*>(obj)->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& wt = obj->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!box(obj, static_cast<const btBoxShape*>(shape), wt, -1)) whole(obj);
            return true;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            const int n = compound->getNumChildShapes();
            for (int i = 0; i < n; ++i) {
                if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return whole(obj);
            }
            for (int i = 0; i < n; ++i) {
                const auto* child = static_cast<const btBoxShape*>(compound->getChildShape(i));
                if (!box(obj, child, wt * compound->getChildTransform(i), i)) return whole(obj);
            }
            return true;
        }
        return whole(obj);
    }
    // False when the ray starts inside the box: Bullet's own test decides that case.
    bool box(const btCollisionObject* obj, const btBoxShape* shape, const btTransform& t, int child) {
        const btTransform inv = t.inverse();
        btScalar f = 0.0f;
        btVector3 n;
        const btVector3 a = inv * from_;
        const btVector3 b = inv * to_;
        const btVector3 h = shape->getHalfExtentsWithMargin();
        if (a.x() > -h.x() && a.x() < h.x() && a.y() > -h.y() && a.y() < h.y() && a.z() > -h.z() && a.z() < h.z()) {
            return false;
        }
        if (!ray_box(a, b, h, f, n) || f >= result.m_closestHitFraction) return true;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult r(obj, child >= 0 ? &info : nullptr, t.getBasis() * n, f);
        result.addSingleResult(r, true);
        return true;
    }
    bool whole(const btCollisionObject* obj) {
        btCollisionWorld::rayTestSingle(from_t, to_t, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                        obj->getWorldTransform(), result);
        return true;
    }
    btVector3 from_, to_;
    btTransform from_t, to_t;
    btCollisionWorld::RayResultCallback& result;
};

// Collects what a ray batch may hit.
struct BatchGather final : btBroadphaseAabbCallback {
    BatchGather(std::vector<const btBroadphaseProxy*>& o, unsigned m, const Rigidbody* ign)
        : out(o), mask(m), ignore(ign) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (MaskedRay::wanted(proxy, mask, false, ignore)) out.push_back(proxy);
        return true;
    }
    std::vector<const btBroadphaseProxy*>& out;
    unsigned mask;
    const Rigidbody* ignore;
};

// The first body of the broad phase whose box meets an oriented box: the broad phase tests the
// box's world bounds, this the box's own three axes.
struct BodyInBox final : btBroadphaseAabbCallback {
    BodyInBox(const glm::vec3& c, const glm::vec3& h, const glm::mat3& r, unsigned m, const Rigidbody* ign)
        : center(c), half(h), axes(r), mask(m), ignore(ign) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (found) return false;
        const auto* p = proxy_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!p || !p->body || p->trigger || p->body == ignore || !(mask & p->ray_layers)) return true;
        const glm::vec3 lo = bt::to_glm(proxy->m_aabbMin);
        const glm::vec3 hi = bt::to_glm(proxy->m_aabbMax);
        const glm::vec3 d = (lo + hi) * 0.5f - center;
        const glm::vec3 e = (hi - lo) * 0.5f;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = axes[k];
            const float reach = half[k] + std::abs(a.x) * e.x + std::abs(a.y) * e.y + std::abs(a.z) * e.z;
            if (std::abs(glm::dot(d, a)) > reach) return true;
        }
        found = p->body;
        return false;
    }
    glm::vec3 center, half;
    glm::mat3 axes;
    unsigned mask;
    const Rigidbody* ignore;
    Rigidbody* found = nullptr;
};

void deliver_to(SceneObject& o, void (Component::*fn)(Collider&), Collider& other) {
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->is_active_and_enabled()) (c->*fn)(other);
    }
}

void deliver_collision(SceneObject& o, const Collision& col) {
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->is_active_and_enabled()) c->on_collision_enter(col);
    }
}

Rigidbody* side_body(const Collider& c) {
    return c.proxy_body();
}

}  // namespace

SceneObject* Collision::object() const {
    return collider ? &collider->object() : nullptr;
}

PhysicsWorld::PhysicsWorld() {
    bullet_memory::install();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    for (unsigned& m : layer_masks_) m = ~0u;
    auto filter = std::make_unique<LayerFilter>();
    filter->masks = layer_masks_;
    world_->getPairCache()->setOverlapFilterCallback(filter.get());
    filter_ = std::move(filter);
    // Static objects update their bounds only when they move (see sync_poses_before).
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(bt::to_bt(gravity));
    applied_gravity_ = gravity;
    overlaps_.reserve(kReservedPairs);
    overlaps_next_.reserve(kReservedPairs);
    contacts_.reserve(kReservedPairs);
    contacts_next_.reserve(kReservedPairs);
    near_.reserve(kReservedPairs);
    batch_.reserve(256);
    events_.reserve(kReservedPairs);
}

PhysicsWorld::~PhysicsWorld() {
    for (ConfigurableJoint* j : joints_) {
        j->release(*this);
        j->set_world(nullptr);
    }
    for (WheelCollider* w : wheels_) w->set_world(nullptr);
    for (Rigidbody* b : bodies_) {
        if (b->in_world_) world_->removeRigidBody(b->body_.get());
        b->in_world_ = false;
        b->set_world(nullptr);
    }
    for (Collider* c : colliders_) {
        if (c->in_world_) world_->removeCollisionObject(c->object_.get());
        c->in_world_ = false;
        c->body_ = nullptr;
        c->set_world(nullptr);
    }
    world_->getPairCache()->setOverlapFilterCallback(nullptr);
}

// Registration ----------------------------------------------------------------------------------

void PhysicsWorld::add_collider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    colliders_.push_back(c);
    structure_dirty_ = true;
}

void PhysicsWorld::remove_collider(Collider* c) {
    if (c->world_ != this) return;
    end_overlaps_of(c);
    if (c->in_world_) world_->removeCollisionObject(c->object_.get());
    c->in_world_ = false;
    if (c->body_) c->body_->detach_collider(c);
    c->body_ = nullptr;
    c->world_ = nullptr;
    std::erase(colliders_, c);
    structure_dirty_ = true;
}

void PhysicsWorld::add_body(Rigidbody* b) {
    if (b->world_ == this) return;
    b->world_ = this;
    b->needs_rebuild_ = true;
    bodies_.push_back(b);
    structure_dirty_ = true;
}

void PhysicsWorld::remove_body(Rigidbody* b) {
    if (b->world_ != this) return;
    end_overlaps_of_body(b);
    for (ConfigurableJoint* j : joints_) {
        if (j->uses(b->bullet_body())) j->release(*this);  // rebuilt when both ends are back
    }
    if (b->in_world_) world_->removeRigidBody(b->body_.get());
    b->in_world_ = false;
    for (Collider* c : b->children_) {
        c->body_ = nullptr;
        std::erase_if(contacts_, [c](const Pair& p) { return p.a == c || p.b == c; });
    }
    b->children_.clear();
    for (Collider* c : colliders_) {
        if (c->proxy_.body == b) c->proxy_.body = nullptr;
    }
    for (WheelCollider* w : wheels_) {
        if (w->body() == b) w->forget_body();
    }
    b->world_ = nullptr;
    std::erase(bodies_, b);
    structure_dirty_ = true;
}

void PhysicsWorld::add_wheel(WheelCollider* w) {
    if (w->world() == this) return;
    w->set_world(this);
    wheels_.push_back(w);
    structure_dirty_ = true;
}

void PhysicsWorld::remove_wheel(WheelCollider* w) {
    if (w->world() != this) return;
    w->set_world(nullptr);
    std::erase(wheels_, w);
}

void PhysicsWorld::add_joint(ConfigurableJoint* j) {
    if (j->world() == this) return;
    j->set_world(this);
    joints_.push_back(j);
}

void PhysicsWorld::remove_joint(ConfigurableJoint* j) {
    if (j->world() != this) return;
    j->release(*this);
    j->set_world(nullptr);
    std::erase(joints_, j);
}

// Layers ----------------------------------------------------------------------------------------

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) {
        log::warning("set_layer_collision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + ")");
        return;
    }
    const unsigned before_a = layer_masks_[a];
    const unsigned before_b = layer_masks_[b];
    if (collide) {
        layer_masks_[a] |= layers::bit(b);
        layer_masks_[b] |= layers::bit(a);
    } else {
        layer_masks_[a] &= ~layers::bit(b);
        layer_masks_[b] &= ~layers::bit(a);
    }
    if (before_a != layer_masks_[a] || before_b != layer_masks_[b]) refresh_filters();
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) return false;
    return (layer_masks_[a] & layers::bit(b)) != 0;
}

void PhysicsWorld::refresh_filters() {
    // Bullet filters a pair when it first overlaps; re-adding every object makes it ask again.
    for (Rigidbody* b : bodies_) {
        if (!b->in_world_) continue;
        world_->removeRigidBody(b->body_.get());
        world_->addRigidBody(b->body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    for (Collider* c : colliders_) {
        if (!c->in_world_) continue;
        world_->removeCollisionObject(c->object_.get());
        world_->addCollisionObject(c->object_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
}

// Structure -------------------------------------------------------------------------------------

void PhysicsWorld::add_static_object(Collider* c) {
    if (!c->object_) c->object_ = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->object_.get();
    o->setCollisionShape(c->shape_.get());
    o->setUserPointer(&c->proxy_);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    const Transform& t = c->transform();
    c->synced_position_ = t.position();
    c->synced_rotation_ = t.rotation();
    const glm::vec3 p = c->synced_position_ + c->synced_rotation_ * (c->center * c->built_scale_);
    o->setWorldTransform(bt::to_bt(p, c->synced_rotation_));
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c->in_world_ = true;
}

void PhysicsWorld::rebuild_structure() {
    structure_dirty_ = false;
    for (Collider* c : colliders_) {
        const bool shape_changed = c->shape_dirty_ || !c->shape_;
        Rigidbody* rb = c->attached_rigidbody();
        if (rb && rb->world_ != this) rb = nullptr;
        Rigidbody* want_body = c->isTrigger ? nullptr : rb;
        const bool want_object = want_body == nullptr;
        const bool was_object = c->in_world_;
        c->proxy_.collider = c;
        c->proxy_.body = rb;
        c->proxy_.trigger = c->isTrigger;
        if (!shape_changed && want_body == c->body_ && want_object == was_object &&
            (!was_object || (c->object_->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ==
                                (c->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0))) {
            continue;
        }
        // Leave the old place ...
        if (c->in_world_) {
            end_overlaps_of(c);
            world_->removeCollisionObject(c->object_.get());
            c->in_world_ = false;
        }
        if (c->body_ && (c->body_ != want_body || shape_changed)) {
            c->body_->detach_collider(c);
            c->body_->needs_rebuild_ = true;
        }
        if (shape_changed) c->ensure_shape();
        // ... and take the new one.
        if (want_body) {
            if (c->body_ != want_body) {
                c->body_ = want_body;
                want_body->needs_rebuild_ = true;
            } else if (shape_changed) {
                want_body->needs_rebuild_ = true;
            }
        } else {
            c->body_ = nullptr;
            add_static_object(c);
        }
    }
    for (Rigidbody* b : bodies_) {
        if (!b->needs_rebuild_) continue;
        b->children_.clear();
        for (Collider* c : colliders_) {
            if (c->body_ == b) b->children_.push_back(c);
        }
        b->rebuild(*this);
    }
    for (Rigidbody* b : bodies_) b->wheel_count_ = 0;
    for (WheelCollider* w : wheels_) w->resolve_body(*this);
    // Room for two pairs per collider from the start: a world that fills up as it loads (the
    // city's traffic) then seldom grows its pair lists in a frame when the cars bunch later.
    reserve_pairs(2 * colliders_.size());
}

void PhysicsWorld::reserve_pairs(size_t n) {
    for (std::vector<Pair>* v : {&overlaps_, &overlaps_next_, &contacts_, &contacts_next_, &near_}) {
        if (v->capacity() < n) v->reserve(2 * n);
    }
    if (events_.capacity() < n) events_.reserve(2 * n);
}

void PhysicsWorld::refresh_layers() {
    // Layers are read once a step: a collider moved to another layer is seen that way by the
    // layer matrix and by every cast from then on.
    for (Collider* c : colliders_) {
        c->proxy_.layer = c->object().layer() & (layers::kCount - 1);
        c->proxy_.ray_layers = layers::bit(c->proxy_.layer);
    }
    for (Rigidbody* b : bodies_) {
        b->proxy_.layer = b->object().layer() & (layers::kCount - 1);
        unsigned bits = 0;
        for (const Collider* c : b->children_) bits |= layers::bit(c->proxy_.layer);
        b->proxy_.ray_layers = bits;
    }
}

void PhysicsWorld::sync_poses_before(float dt) {
    if (applied_gravity_ != gravity) {
        world_->setGravity(bt::to_bt(gravity));
        applied_gravity_ = gravity;
        for (Rigidbody* b : bodies_) b->apply_flags();
    }
    for (Rigidbody* b : bodies_) {
        if (b->in_world_) b->read_pose(dt);
    }
    for (Collider* c : colliders_) {
        if (!c->in_world_) continue;
        const Transform& t = c->transform();
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        if (p == c->synced_position_ && q == c->synced_rotation_) continue;
        c->synced_position_ = p;
        c->synced_rotation_ = q;
        c->object_->setWorldTransform(bt::to_bt(p + q * (c->center * c->built_scale_), q));
        world_->updateSingleAabb(c->object_.get());
    }
}

void PhysicsWorld::write_poses_after() {
    // Parents first: a body under another body (a coupled trailer) is written after the body
    // it hangs from, so its world pose is not dragged along by the parent's move.
    // The scratch list keeps its capacity, and std::sort works in place (a stable sort would
    // take a buffer from the heap every step); the sequence number keeps the order stable.
    write_order_.clear();
    uint32_t seq = 0;
    for (Rigidbody* b : bodies_) {
        if (b->in_world_ && !b->isKinematic) write_order_.push_back(WriteSlot{b->depth(), seq++, b});
    }
    if (!std::is_sorted(write_order_.begin(), write_order_.end())) std::sort(write_order_.begin(), write_order_.end());
    for (const WriteSlot& s : write_order_) s.body->write_pose();
}

// Stepping --------------------------------------------------------------------------------------

void PhysicsWorld::physics_step(Engine& engine, float dt) {
    if (!engine_) {
        // Components that woke before this world joined the engine register now.
        engine_ = &engine;
        std::vector<Collider*> cs;
        engine.find_all<Collider>(cs);
        for (Collider* c : cs) {
            if (c->is_active_and_enabled() && !c->world()) add_collider(c);
        }
        std::vector<Rigidbody*> bs;
        engine.find_all<Rigidbody>(bs);
        for (Rigidbody* b : bs) {
            if (b->is_active_and_enabled() && !b->world()) add_body(b);
        }
        std::vector<WheelCollider*> ws;
        engine.find_all<WheelCollider>(ws);
        for (WheelCollider* w : ws) {
            if (w->is_active_and_enabled() && !w->world()) add_wheel(w);
        }
        std::vector<ConfigurableJoint*> js;
        engine.find_all<ConfigurableJoint>(js);
        for (ConfigurableJoint* j : js) {
            if (j->is_active_and_enabled() && !j->world()) add_joint(j);
        }
    }
    if (dt <= 0.0f) return;
    if (dt != last_dt_) {
        last_dt_ = dt;
        for (Rigidbody* b : bodies_) b->apply_flags();
    }
    if (structure_dirty_) rebuild_structure();
    refresh_layers();
    sync_poses_before(dt);
    for (ConfigurableJoint* j : joints_) j->sync(*this);
    // The wheels of one body cast their ground rays as one batch: one look-up in the broad
    // phase per car instead of one per wheel.
    for (size_t i = 0; i < wheels_.size();) {
        Rigidbody* body = wheels_[i]->body();
        size_t j = i + 1;
        while (j < wheels_.size() && wheels_[j]->body() == body) ++j;
        if (body && j - i > 1) {
            glm::vec3 lo(INFINITY), hi(-INFINITY);
            for (size_t k = i; k < j; ++k) wheels_[k]->grow_ray_bounds(lo, hi);
            const glm::vec3 pad(0.01f);
            begin_ray_batch(lo - pad, hi + pad, layers::kDefaultRaycastMask, body);
        }
        for (size_t k = i; k < j; ++k) wheels_[k]->simulate(*this, dt);
        end_ray_batch();
        i = j;
    }
    if (observer) observer->on_step(*world_, dt);
    world_->stepSimulation(dt, 0);
    write_poses_after();
    collect_pairs();
    deliver_events();
}

Collider* PhysicsWorld::collider_of(const btCollisionObject* obj, int child_index) const {
    const PhysicsProxy* p = proxy_of(obj);
    if (!p) return nullptr;
    if (p->collider) return p->collider;
    if (!p->body) return nullptr;
    const auto& kids = p->body->child_colliders();
    if (child_index >= 0 && child_index < static_cast<int>(kids.size())) return kids[static_cast<size_t>(child_index)];
    return kids.size() == 1 ? kids[0] : nullptr;
}

uint64_t PhysicsWorld::pair_key(const Collider* a, const Collider* b) {
    return (static_cast<uint64_t>(a->serial()) << 32) | b->serial();
}

void PhysicsWorld::collect_pairs() {
    overlaps_next_.clear();
    contacts_next_.clear();
    near_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const PhysicsProxy* p0 = proxy_of(m->getBody0());
        const PhysicsProxy* p1 = proxy_of(m->getBody1());
        if (!p0 || !p1) continue;
        const bool trigger = p0->trigger || p1->trigger;
        // A manifold's points mostly belong to one pair of colliders, and only a pair's first
        // point is kept: the later ones of a run never reach the lists.
        const Collider* last_a = nullptr;
        const Collider* last_b = nullptr;
        const std::vector<Pair>* last_into = nullptr;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            const float d = pt.getDistance();
            if (trigger ? d >= 0.0f : d > kContactMargin) continue;
            Collider* a = collider_of(m->getBody0(), pt.m_index0);
            Collider* b = collider_of(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            // normalWorldOnB points from b's surface towards a.
            glm::vec3 normal = bt::to_glm(pt.m_normalWorldOnB);
            if (a->serial() > b->serial()) {
                std::swap(a, b);
                normal = -normal;
            }
            // Solid pairs in the margin but not touching keep a contact going; they start none.
            std::vector<Pair>& into = trigger ? overlaps_next_ : d <= kContactSlop ? contacts_next_ : near_;
            if (a == last_a && b == last_b && &into == last_into) continue;
            last_a = a;
            last_b = b;
            last_into = &into;
            into.push_back(Pair{pair_key(a, b), a, b, bt::to_glm(pt.getPositionWorldOnB()), normal,
                                static_cast<uint32_t>(into.size())});
        }
    }
    const size_t raw_peak = std::max({overlaps_next_.size(), contacts_next_.size(), near_.size()});
    // In place: pairs order by key, then by when they were found, so each pair keeps its
    // first point, without a stable sort's heap buffer.
    auto dedupe = [](std::vector<Pair>& v) {
        if (!std::is_sorted(v.begin(), v.end())) std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }), v.end());
    };
    dedupe(overlaps_next_);
    dedupe(contacts_next_);
    dedupe(near_);

    events_.clear();
    // Enter and stay first, exits after: a flag cleared by one leaving collider is set again
    // by another still inside on the next step, never the other way round.
    size_t j = 0;
    for (const Pair& p : overlaps_next_) {
        while (j < overlaps_.size() && overlaps_[j].key < p.key) ++j;
        const bool was = j < overlaps_.size() && overlaps_[j].key == p.key;
        events_.push_back(Event{was ? EventKind::Stay : EventKind::Enter, p});
    }
    j = 0;
    for (const Pair& p : overlaps_) {
        while (j < overlaps_next_.size() && overlaps_next_[j].key < p.key) ++j;
        if (!(j < overlaps_next_.size() && overlaps_next_[j].key == p.key))
            events_.push_back(Event{EventKind::Exit, p});
    }
    j = 0;
    for (const Pair& p : contacts_next_) {
        while (j < contacts_.size() && contacts_[j].key < p.key) ++j;
        if (!(j < contacts_.size() && contacts_[j].key == p.key)) events_.push_back(Event{EventKind::Contact, p});
    }
    // A contact of the last step that touches no more goes on while its colliders stay
    // within the margin, whether or not their manifold still holds a point.
    const size_t touching = contacts_next_.size();
    size_t t = 0, k = 0;
    for (const Pair& p : contacts_) {
        while (t < touching && contacts_next_[t].key < p.key) ++t;
        if (t < touching && contacts_next_[t].key == p.key) continue;
        while (k < near_.size() && near_[k].key < p.key) ++k;
        const bool near = k < near_.size() && near_[k].key == p.key;
        if (near || within_margin(*p.a, *p.b)) contacts_next_.push_back(p);
    }
    if (contacts_next_.size() > touching) std::sort(contacts_next_.begin(), contacts_next_.end());
    overlaps_.swap(overlaps_next_);
    contacts_.swap(contacts_next_);
    // At least twice the busiest frame so far, so a crowd that grows a little later (traffic
    // bunching at a light) finds the lists big enough instead of growing them mid-game.
    reserve_pairs(2 * std::max({raw_peak, contacts_.size(), events_.size()}));
}

btCollisionObject* PhysicsWorld::bullet_object(const Collider& c) {
    if (c.body_) return c.body_->body_.get();
    return c.object_.get();
}

bool PhysicsWorld::within_margin(const Collider& a, const Collider& b) {
    btCollisionObject* oa = bullet_object(a);
    btCollisionObject* ob = bullet_object(b);
    if (!oa || !ob || oa == ob) return false;
    // Bullet's closest points of the two objects, up to the margin apart; a compound reports
    // the child each point belongs to.
    struct Closest final : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world;
        const Collider* a;
        const Collider* b;
        bool found = false;
        Closest(const PhysicsWorld* w, const Collider* ca, const Collider* cb) : world(w), a(ca), b(cb) {
            m_closestDistanceThreshold = kContactMargin;
        }
        btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            const Collider* x = world->collider_of(w0->getCollisionObject(), index0);
            const Collider* y = world->collider_of(w1->getCollisionObject(), index1);
            if (pt.getDistance() <= kContactMargin && ((x == a && y == b) || (x == b && y == a))) found = true;
            return 0;
        }
    } closest(this, &a, &b);
    world_->contactPairTest(oa, ob, closest);
    return closest.found;
}

void PhysicsWorld::deliver_events() {
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        // A receiver may have hidden or destroyed either side meanwhile.
        if (e.pair.a->world() != this || e.pair.b->world() != this) continue;
        if (e.kind == EventKind::Contact) {
            deliver_contact(e.pair);
        } else {
            deliver_trigger(e.kind, *e.pair.a, *e.pair.b);
        }
    }
    delivering_ = false;
}

void PhysicsWorld::deliver_trigger(EventKind kind, Collider& a, Collider& b) {
    void (Component::*fn)(Collider&) = kind == EventKind::Enter  ? &Component::on_trigger_enter
                                       : kind == EventKind::Stay ? &Component::on_trigger_stay
                                                                 : &Component::on_trigger_exit;
    auto side = [fn](Collider& self, Collider& other) {
        SceneObject& own = self.object();
        deliver_to(own, fn, other);
        Rigidbody* rb = side_body(self);
        if (rb && &rb->object() != &own) deliver_to(rb->object(), fn, other);
    };
    side(a, b);
    side(b, a);
}

void PhysicsWorld::deliver_contact(const Pair& p) {
    Rigidbody* ra = side_body(*p.a);
    Rigidbody* rb = side_body(*p.b);
    const glm::vec3 va = ra ? ra->point_velocity(p.point) : glm::vec3(0.0f);
    const glm::vec3 vb = rb ? rb->point_velocity(p.point) : glm::vec3(0.0f);
    auto side = [](Collider& self, Rigidbody* self_body, const Collision& col) {
        SceneObject& own = self.object();
        deliver_collision(own, col);
        if (self_body && &self_body->object() != &own) deliver_collision(self_body->object(), col);
    };
    side(*p.a, ra, Collision{p.b, rb, p.point, p.normal, vb - va});
    if (p.b->world() != this) return;
    side(*p.b, rb, Collision{p.a, ra, p.point, -p.normal, va - vb});
}

void PhysicsWorld::end_overlaps_of(Collider* c) {
    std::erase_if(contacts_, [c](const Pair& p) { return p.a == c || p.b == c; });
    // Exits go out now, while both sides are still alive; the list is rescanned after each
    // delivery because a receiver may end more overlaps.
    for (;;) {
        auto it = std::find_if(overlaps_.begin(), overlaps_.end(), [c](const Pair& p) { return p.a == c || p.b == c; });
        if (it == overlaps_.end()) break;
        const Pair p = *it;
        overlaps_.erase(it);
        deliver_trigger(EventKind::Exit, *p.a, *p.b);
    }
}

void PhysicsWorld::end_overlaps_of_body(Rigidbody* b) {
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (c->body_ == b || c->proxy_.body == b) end_overlaps_of(c);
    }
}

// Casts -----------------------------------------------------------------------------------------

bool PhysicsWorld::cast(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask,
                        bool hit_triggers, const Rigidbody* ignore, RaycastHit& hit) {
    if (observer) observer->on_ray(origin, dir, max_distance, mask, hit_triggers, ignore);
    const float len2 = glm::dot(dir, dir);
    if (!(len2 > 0.0f) || !std::isfinite(len2) || !(max_distance > 0.0f) || mask == 0) return false;
    const float length = std::min(max_distance, kUnlimitedRay);
    const glm::vec3 d = dir / std::sqrt(len2);
    const btVector3 from = bt::to_bt(origin);
    const btVector3 to = bt::to_bt(origin + d * length);
    MaskedRay cb(from, to, mask, hit_triggers, ignore);
    BoxAwareRay walk(from, to, cb);
    const glm::vec3 end = origin + d * length;
    if (batch_active_ && mask == batch_mask_ && ignore == batch_ignore_ && !hit_triggers &&
        glm::all(glm::greaterThanEqual(glm::min(origin, end), batch_lo_)) &&
        glm::all(glm::lessThanEqual(glm::max(origin, end), batch_hi_))) {
        for (const btBroadphaseProxy* proxy : batch_) {
            if (!walk.process(proxy)) break;
        }
    } else {
        world_->getBroadphase()->rayTest(from, to, walk);
    }
    if (!cb.hasHit()) return false;
    Collider* c = collider_of(cb.m_collisionObject, cb.child_index);
    if (!c) return false;
    hit.collider = c;
    hit.object = &c->object();
    hit.rigidbody = c->proxy_body();
    hit.point = bt::to_glm(cb.m_hitPointWorld);
    hit.normal = bt::to_glm(cb.m_hitNormalWorld);
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

void PhysicsWorld::begin_ray_batch(const glm::vec3& lo, const glm::vec3& hi, unsigned mask, const Rigidbody* ignore) {
    if (observer) observer->on_ray_batch(lo, hi, mask, ignore);
    batch_.clear();
    batch_lo_ = lo;
    batch_hi_ = hi;
    batch_mask_ = mask;
    batch_ignore_ = ignore;
    batch_active_ = true;
    BatchGather gather(batch_, mask, ignore);
    world_->getBroadphase()->aabbTest(bt::to_bt(lo), bt::to_bt(hi), gather);
}

Rigidbody* PhysicsWorld::body_in_box(const glm::vec3& center, const glm::vec3& half, const glm::quat& rotation,
                                     unsigned mask, const Rigidbody* ignore) {
    if (observer) observer->on_box(center, half, rotation, mask, ignore);
    const glm::mat3 axes = glm::mat3_cast(rotation);
    glm::vec3 reach(0.0f);
    for (int k = 0; k < 3; ++k) reach += glm::abs(axes[k]) * half[k];
    BodyInBox search(center, half, axes, mask, ignore);
    world_->getBroadphase()->aabbTest(bt::to_bt(center - reach), bt::to_bt(center + reach), search);
    return search.found;
}

bool PhysicsWorld::raycast_ignoring(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask,
                                    const Rigidbody* ignore, RaycastHit& hit) {
    return cast(origin, dir, max_distance, mask, false, ignore, hit);
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& dir, RaycastHit& hit, float max_distance,
                           unsigned mask, bool hit_triggers) {
    return cast(origin, dir, max_distance, mask, hit_triggers, nullptr, hit);
}

bool PhysicsWorld::linecast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit, unsigned mask) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (!(len > 0.0f)) return false;
    return raycast(from, d, hit, len, mask, false);
}

}  // namespace engine
