// The physics world: one Bullet dynamics world stepped at the game's fixed step, the layer
// collision matrix, ray and line casts, and the delivery of trigger and contact events.
//
// Components register themselves when enabled (rigid bodies, colliders, wheels, joints) and
// leave when disabled, so hiding or destroying an object takes it out of the simulation at
// once. Shapes and bodies that were added or changed are (re)built lazily at the start of the
// next step, so a component added in code can still have its fields set before it simulates.
//
// One step, in order: structure rebuilt; every collider's layer read from its object (casts
// and the layer matrix use these until the next step); kinematic bodies, triggers and static
// colliders read their objects' poses, moved dynamic bodies are teleported; wheels cast their
// suspension rays and push the bodies; Bullet steps once by the fixed step; dynamic bodies
// write their poses back (parents before children); trigger enter/stay, trigger exit and
// contact-begin events go to the components on both sides (a contact begins when two
// colliders start touching and lasts while they stay within the contact margin). A steady
// step (nothing added, removed or reshaped) allocates nothing on the heap.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
struct btBroadphaseProxy;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
struct btOverlapFilterCallback;

namespace engine {

class SceneObject;
class Collider;
class Rigidbody;
class WheelCollider;
class ConfigurableJoint;

struct RaycastHit {
    SceneObject* object = nullptr;  // the hit collider's own object
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// What a receiver learns about the other side of a contact that began.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};             // points from the other side towards the receiver
    glm::vec3 relative_velocity{0.0f};  // other side's velocity minus the receiver's, at the point
    SceneObject* object() const;        // the other collider's own object
};

// What a Bullet collision object stands for; kept in its user pointer.
struct PhysicsProxy {
    Collider* collider = nullptr;  // set for static and trigger objects
    Rigidbody* body = nullptr;     // set for body compounds, and for colliders attached to a body
    int layer = 0;                 // the object's layer, as read at the last step
    // Layer bits of every collider this object stands for (a compound's children each have
    // their own), as read at the last step: a ray whose mask holds all of them needs no
    // per-child test.
    unsigned ray_layers = 0;
    bool trigger = false;
    bool dynamic = false;  // a non-kinematic body
};

// Sees every cast and box query the world is asked, and the world just before Bullet steps it.
// The frame benchmark records the game's frames with one and replays them against bare Bullet;
// with none set each call costs one test.
class PhysicsObserver {
public:
    virtual ~PhysicsObserver() = default;
    virtual void on_ray(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask,
                        bool hit_triggers, const Rigidbody* ignore) = 0;
    virtual void on_ray_batch(const glm::vec3& lo, const glm::vec3& hi, unsigned mask, const Rigidbody* ignore) = 0;
    virtual void on_ray_batch_end() = 0;
    virtual void on_box(const glm::vec3& center, const glm::vec3& half, const glm::quat& rotation, unsigned mask,
                        const Rigidbody* ignore) = 0;
    // Poses synced and wheel forces applied: what Bullet is about to step.
    virtual void on_step(btDiscreteDynamicsWorld& world, float dt) = 0;
};

class PhysicsWorld final : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void attach(Services& s) override { s.physics = this; }

    void physics_step(Engine& engine, float dt) override;
    void scene_changed(Engine&) override {}

    // Casts -----------------------------------------------------------------------------------
    // Nearest hit along `dir` (need not be normalised) within `max_distance` (INFINITY: no
    // limit) on the layers of `mask`; each collider of a body counts on its own object's
    // layer. Triggers count only with `hit_triggers`. No heap allocation.
    bool raycast(const glm::vec3& origin, const glm::vec3& dir, RaycastHit& hit, float max_distance = INFINITY,
                 unsigned mask = layers::kDefaultRaycastMask, bool hit_triggers = false);
    // Nearest hit on the segment from `from` to `to`.
    bool linecast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit,
                  unsigned mask = layers::kDefaultRaycastMask);
    // A ray that skips one body's own colliders (wheels use it).
    bool raycast_ignoring(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask,
                          const Rigidbody* ignore, RaycastHit& hit);
    // Until end_ray_batch(), rays without triggers on `mask` that skip `ignore` and lie inside
    // the box lo..hi are tested only against what the broad phase holds in that box, looked up
    // once here (a car's fan of obstacle rays); any other ray is cast as usual.
    void begin_ray_batch(const glm::vec3& lo, const glm::vec3& hi, unsigned mask, const Rigidbody* ignore);
    void end_ray_batch() {
        if (observer && batch_active_) observer->on_ray_batch_end();
        batch_active_ = false;
    }
    // A body (kinematic or dynamic; not a static collider, not a trigger) on the layers of
    // `mask`, other than `ignore`, whose bounding box reaches into the box of half extents
    // `half` around `center` turned by `rotation`; nullptr when there is none. A body just
    // off a corner of the box may count, never one inside it is missed. No heap allocation.
    Rigidbody* body_in_box(const glm::vec3& center, const glm::vec3& half, const glm::quat& rotation,
                           unsigned mask = layers::kDefaultRaycastMask, const Rigidbody* ignore = nullptr);

    // Layers ----------------------------------------------------------------------------------
    void set_layer_collision(int a, int b, bool collide);
    bool layers_collide(int a, int b) const;

    /// World gravity. [Units: m/s²] [Default: (0, -9.81, 0)]
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Registration (components call these) -------------------------------------------------
    void add_collider(Collider* c);
    void remove_collider(Collider* c);
    void add_body(Rigidbody* b);
    void remove_body(Rigidbody* b);
    void add_wheel(WheelCollider* w);
    void remove_wheel(WheelCollider* w);
    void add_joint(ConfigurableJoint* j);
    void remove_joint(ConfigurableJoint* j);
    // Something about the bodies' shapes or membership changed: rebuild before the next step.
    void mark_structure_dirty() { structure_dirty_ = true; }
    // A body turned kinematic or went away: its colliders leave every trigger they are in.
    void end_overlaps_of_body(Rigidbody* b);

    btDiscreteDynamicsWorld& bullet_world() { return *world_; }
    // Not owned; nullptr (the default) observes nothing.
    PhysicsObserver* observer = nullptr;
    float last_step() const { return last_dt_; }
    size_t body_count() const { return bodies_.size(); }

private:
    struct Pair {
        uint64_t key = 0;  // serials of both colliders: a deterministic order across runs
        Collider* a = nullptr;
        Collider* b = nullptr;
        // contact details (contacts only)
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};  // from b towards a
        uint32_t seq = 0;        // order found this step: the first point of a pair is the one kept
        bool operator<(const Pair& o) const { return key != o.key ? key < o.key : seq < o.seq; }
    };
    struct WriteSlot {
        int depth = 0;
        uint32_t seq = 0;  // registration order among bodies of the same depth
        Rigidbody* body = nullptr;
        bool operator<(const WriteSlot& o) const { return depth != o.depth ? depth < o.depth : seq < o.seq; }
    };
    enum class EventKind : uint8_t { Enter, Stay, Exit, Contact };
    struct Event {
        EventKind kind;
        Pair pair;
    };

    void rebuild_structure();
    // Every pair and event list holds at least n (and gets 2n when it has less).
    void reserve_pairs(size_t n);
    void refresh_layers();
    void sync_poses_before(float dt);
    void write_poses_after();
    void collect_pairs();
    void deliver_events();
    void deliver_trigger(EventKind kind, Collider& a, Collider& b);
    void deliver_contact(const Pair& p);
    void end_overlaps_of(Collider* c);
    void add_static_object(Collider* c);
    void refresh_filters();
    Collider* collider_of(const btCollisionObject* obj, int child_index) const;
    bool cast(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask, bool hit_triggers,
              const Rigidbody* ignore, RaycastHit& hit);
    static uint64_t pair_key(const Collider* a, const Collider* b);
    static btCollisionObject* bullet_object(const Collider& c);
    // Whether the two colliders are still no further apart than the contact margin.
    bool within_margin(const Collider& a, const Collider& b);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    std::vector<ConfigurableJoint*> joints_;
    std::vector<WriteSlot> write_order_;  // scratch: bodies by hierarchy depth

    std::vector<Pair> overlaps_, overlaps_next_;
    // Solid pairs in contact (touching, or held within the margin since they touched).
    std::vector<Pair> contacts_, contacts_next_;
    std::vector<Pair> near_;  // scratch: solid pairs within the margin but not touching
    std::vector<Event> events_;
    std::vector<const btBroadphaseProxy*> batch_;  // candidates of the open ray batch
    glm::vec3 batch_lo_{0.0f}, batch_hi_{0.0f};
    unsigned batch_mask_ = 0;
    const Rigidbody* batch_ignore_ = nullptr;
    bool batch_active_ = false;

    unsigned layer_masks_[layers::kCount];
    glm::vec3 applied_gravity_{0.0f};
    bool structure_dirty_ = true;
    bool delivering_ = false;
    float last_dt_ = 0.02f;
    Engine* engine_ = nullptr;
};

}  // namespace engine
