/*
 * Moves a capsule through the Bullet world by sweeping it rather than by simulating a body. Each
 * move() repeats sweep, advance and slide until the motion is used up, then settles whether the
 * walker stands on ground, and last stores the position, grounded state and velocity. WalkerSweep
 * decides for both the slide and the ground probe what counts as an obstacle.
 */
#include "engine/physics/character_controller.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Limits the work in corners; any motion left after the fourth hit is dropped.
constexpr int kSlideIterations = 4;

// Sweeps hit solid colliders on default-mask layers, never triggers nor the walker's own.
struct WalkerSweep final : btCollisionWorld::ClosestConvexResultCallback {
    WalkerSweep(const btVector3& from, const btVector3& to, const SceneObject* self)
        : ClosestConvexResultCallback(from, to), self_(self) {}
    // Replaces Bullet's own group and mask test. Objects without a PhysicsProxy are passed through
    // too.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* p = static_cast<const PhysicsProxy*>(o->getUserPointer());
        if (!p || p->trigger || !(layers::kDefaultRaycastMask & layers::bit(p->layer))) return false;
        if (p->collider && &p->collider->object() == self_) return false;
        return true;
    }
    const SceneObject* self_;
};

}  // namespace

void CharacterController::move(const glm::vec3& delta) {
    Transform& t = transform();
    const glm::vec3 start = t.position();
    PhysicsWorld* world = engine().physics();
    if (!world || !std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        // Without a physics world the move is made unobstructed; a NaN or infinite delta is
        // ignored.
        if (!world && std::isfinite(glm::dot(delta, delta))) t.set_position(start + delta);
        return;
    }
    const float r = std::max(radius, 0.01f);
    // Bullet wants the straight part between the caps: height 2 and radius 0.5 give 1. Anything
    // shorter than its caps becomes a sphere.
    btCapsuleShape capsule(r, std::max(height - 2.0f * r, 0.0f));
    const float skin = std::max(skinWidth, 0.001f);
    // Slopes are compared by cosine: a limit of 45 degrees gives about 0.707, flat ground has a
    // normal y of 1 and a wall 0.
    const float ground_cos = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    btCollisionWorld& bw = world->bullet_world();
    const btQuaternion upright = btQuaternion::getIdentity();

    glm::vec3 pos = start + center;
    glm::vec3 remaining = delta;
    bool grounded = false;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float len = glm::length(remaining);
        if (len < 1e-6f) break;
        const btTransform from(upright, bt::to_bt(pos));
        const btTransform to(upright, bt::to_bt(pos + remaining));
        WalkerSweep sweep(from.getOrigin(), to.getOrigin(), &object());
        bw.convexSweepTest(&capsule, from, to, sweep, 0.0f);
        if (!sweep.hasHit()) {
            pos += remaining;
            break;
        }
        const float f = sweep.m_closestHitFraction;
        const glm::vec3 dir = remaining / len;
        // Stops a skin short of the hit, so the next sweep does not start in contact: a 1 m move
        // hit halfway goes 0.48 m with a skin of 0.02. The clamp prevents stepping backwards when
        // already closer.
        const float travel = std::max(0.0f, f * len - skin);
        pos += dir * travel;
        const glm::vec3 n = glm::normalize(bt::to_glm(sweep.m_hitNormalWorld));
        if (n.y >= ground_cos) grounded = true;
        // Slide: what is left of the move, without the part into the surface.
        remaining = remaining * (1.0f - f);
        // With (0.5, 0, 0) left and a wall normal of (-0.707, 0, 0.707), the dot product is -0.354
        // and (0.25, 0, 0.25) remains, along the wall.
        remaining -= n * glm::dot(remaining, n);
    }
    if (!grounded) {
        // Standing still on the ground still counts as standing.
        const btTransform from(upright, bt::to_bt(pos));
        // The probe must reach past the skin gap; a skin of 0.02 gives 0.05 m.
        const btTransform to(upright, bt::to_bt(pos - glm::vec3(0, 2.0f * skin + 0.01f, 0)));
        WalkerSweep probe(from.getOrigin(), to.getOrigin(), &object());
        bw.convexSweepTest(&capsule, from, to, probe, 0.0f);
        grounded = probe.hasHit() && bt::to_glm(probe.m_hitNormalWorld).y >= ground_cos;
    }
    grounded_ = grounded;
    t.set_position(pos - center);
    const float dt = engine().time().delta_time;
    // Velocity comes from the distance really covered, so a blocked walker reads as slow. A zero
    // frame time gives zero instead of a division by zero.
    velocity_ = dt > 0.0f ? (pos - center - start) / dt : glm::vec3(0.0f);
}

}  // namespace engine
