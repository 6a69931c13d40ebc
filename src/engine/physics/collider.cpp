/*
 * Turns collider components into Bullet shapes and keeps each collider registered with the physics
 * world while it is enabled. Changes only set a dirty flag; ensure_shape later rebuilds through
 * the subclass's make_shape, unless shape_key shows the same numbers as before. The collider owns
 * its shape, along with any data the shape merely points to. The volume methods mirror the shapes'
 * dimensions, exactly or roughly, to weigh the centre of mass.
 */
#include "engine/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

uint32_t g_next_serial = 1;

// Bullet shapes cannot be mirrored or flattened to nothing.
glm::vec3 usable_scale(const glm::vec3& s) {
    glm::vec3 a = glm::abs(s);
    for (int i = 0; i < 3; ++i) a[i] = std::max(a[i], 1e-4f);
    return a;
}

// NaN fails the comparison and infinity the second test, so both give the fallback, as zero and
// negatives do.
float positive(float v, float fallback) {
    return v > 0.0f && std::isfinite(v) ? v : fallback;
}

}  // namespace

Collider::Collider() : serial_(g_next_serial++) {
    // Lets code that gets a Bullet object back from a query reach this collider through its proxy.
    proxy_.collider = this;
}

Collider::~Collider() {
    // Unregisters here as well, so the world is not left with a pointer to a destroyed collider.
    if (world_) world_->remove_collider(this);
}

Rigidbody* Collider::attached_rigidbody() const {
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        if (Rigidbody* rb = o->get_component<Rigidbody>()) {
            // A disabled body does not end the search; the walk goes on to the parents.
            if (rb->is_active_and_enabled()) return rb;
        }
    }
    return nullptr;
}

void Collider::set_trigger(bool on) {
    // Setting the same value must not cost a structure update.
    if (isTrigger == on) return;
    isTrigger = on;
    if (world_) world_->mark_structure_dirty();
}

void Collider::mark_dirty() {
    shape_dirty_ = true;
    if (world_) world_->mark_structure_dirty();
}

void Collider::on_enable() {
    // Scale or fields may have changed while disabled, so the shape is checked again; an unchanged
    // key keeps it.
    shape_dirty_ = true;
    if (PhysicsWorld* w = engine().physics()) w->add_collider(this);
}

void Collider::on_disable() {
    if (world_) world_->remove_collider(this);
}

// Makes shape_ match the current scale and fields, and does nothing while it is clean. Shapes
// without a key are rebuilt each time they are dirty.
void Collider::ensure_shape() {
    if (shape_ && !shape_dirty_) return;
    built_scale_ = usable_scale(transform().lossy_scale());
    glm::vec4 key;
    const bool keyed = shape_key(built_scale_, key);
    shape_dirty_ = false;
    if (shape_ && keyed && keyed_ && key == built_key_) return;  // shown again unchanged
    auto fresh = make_shape(built_scale_);
    // A failed build is not recorded as keyed, so its placeholder is never mistaken for a match
    // and the next dirty check tries again.
    keyed_ = keyed && fresh;
    built_key_ = key;
    // A tiny sphere stands in, so shape_ is never null after this call.
    if (!fresh) fresh = std::make_unique<btSphereShape>(0.01f);
    // The collision object must point to the new shape before the assignment below destroys the
    // old one.
    if (object_) object_->setCollisionShape(fresh.get());
    shape_ = std::move(fresh);
}

void Collider::release_bullet() {
    in_world_ = false;
}

// Shapes ----------------------------------------------------------------------------------------

bool BoxCollider::shape_key(const glm::vec3& scale, glm::vec4& out) const {
    // Bullet boxes take half extents: size (1, 2, 1) at scale (2, 1, 1) gives (1, 1, 0.5). The
    // floor of 1 mm keeps flat boxes from having no thickness.
    const glm::vec3 half = glm::abs(size) * scale * 0.5f;
    out = glm::vec4(std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f), 0.0f);
    return true;
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(const glm::vec3& scale) {
    glm::vec4 half;
    shape_key(scale, half);
    return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
}

float BoxCollider::volume(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(size) * scale;
    return s.x * s.y * s.z;
}

bool SphereCollider::shape_key(const glm::vec3& scale, glm::vec4& out) const {
    // A Bullet sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
    // becomes 1.
    out = glm::vec4(positive(radius, 0.5f) * std::max(scale.x, std::max(scale.y, scale.z)), 0.0f, 0.0f, 0.0f);
    return true;
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(const glm::vec3& scale) {
    glm::vec4 r;
    shape_key(scale, r);
    return std::make_unique<btSphereShape>(r.x);
}

float SphereCollider::volume(const glm::vec3& scale) const {
    const float r = positive(radius, 0.5f) * std::max(scale.x, std::max(scale.y, scale.z));
    // 4.18879 is 4/3 of pi.
    return 4.18879f * r * r * r;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(const glm::vec3& scale) {
    // An invalid direction counts as Y.
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const float along = scale[axis];
    // The remainder picks the other two axes: for axis 2 they are 0 and 1. The larger of the two
    // scales the radius, as the cross-section has to stay round.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = positive(radius, 0.5f) * across;
    // Radius 0.5 and height 2 leave 1. Squashed to a quarter along the axis, 0.5 - 1 is negative,
    // so 0 leaves a sphere.
    const float h = std::max(positive(height, 2.0f) * along - 2.0f * r, 0.0f);  // the straight part
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, h);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, h);
        default:
            return std::make_unique<btCapsuleShape>(r, h);
    }
}

float CapsuleCollider::volume(const glm::vec3& scale) const {
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const float r = positive(radius, 0.5f) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float h = std::max(positive(height, 2.0f) * scale[axis] - 2.0f * r, 0.0f);
    // A cylinder plus the two caps, which together make one full sphere.
    return 3.14159265f * r * r * h + 4.18879f * r * r * r;
}

// Defined here because the header only forward-declares btTriangleMesh, and destroying the
// unique_ptr needs the full type.
MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(const glm::vec3& scale) {
    if (mesh == "plane") {
        // The renderer's plane: 10 × 10 m at y = 0. A thin slab below the surface keeps fast
        // bodies from tunnelling through what is meant as solid ground.
        const float half_x = 5.0f * scale.x, half_z = 5.0f * scale.z, half_y = 0.05f;
        auto box = std::make_unique<btBoxShape>(btVector3(half_x, half_y, half_z));
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        // Lowering the slab by its half thickness of 0.05 puts its top exactly at y = 0.
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -half_y, 0)), box.get());
        // A compound shape does not own its children, so the slab is kept here for as long as the
        // compound uses it.
        plane_slab_ = std::move(box);
        return compound;
    }
    if (mesh == "box") return std::make_unique<btBoxShape>(bt::to_bt(scale * 0.5f));
    if (!mesh.empty()) {
        log::error("MeshCollider on '" + object().path() + "': unknown mesh '" + mesh + "'; using a small sphere");
        return nullptr;
    }
    if (vertices.empty() || triangles.size() < 3 || triangles.size() % 3 != 0) {
        log::error("MeshCollider on '" + object().path() + "': needs vertices and triangles (three indices each)");
        return nullptr;
    }
    // Each index is checked before it is used to read vertices below. Returning null makes
    // ensure_shape fall back to its placeholder.
    for (int i : triangles) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            log::error("MeshCollider on '" + object().path() + "': triangle index " + std::to_string(i) +
                       " is out of range");
            return nullptr;
        }
    }
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // False puts off the bounds update, which then runs once after the last point instead of
        // for each one.
        for (const glm::vec3& v : vertices) hull->addPoint(bt::to_bt(v * scale), false);
        hull->recalcLocalAabb();
        return hull;
    }
    // The BVH shape reads its triangles from this mesh without copying or owning it, so the mesh
    // is a member that must live as long as the shape.
    triangle_mesh_ = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        triangle_mesh_->addTriangle(bt::to_bt(vertices[static_cast<size_t>(triangles[i])] * scale),
                                    bt::to_bt(vertices[static_cast<size_t>(triangles[i + 1])] * scale),
                                    bt::to_bt(vertices[static_cast<size_t>(triangles[i + 2])] * scale));
    }
    return std::make_unique<btBvhTriangleMeshShape>(triangle_mesh_.get(), true);
}

float MeshCollider::volume(const glm::vec3& scale) const {
    if (mesh == "box") return scale.x * scale.y * scale.z;
    // 10 by 10 m times the slab's thickness of 0.1, which does not scale: 10 cubic metres at scale
    // 1.
    if (mesh == "plane") return 100.0f * scale.x * scale.z * 0.1f;
    // Custom meshes are estimated by their bounding box. The tiny minimum gives a flat or empty
    // mesh some weight instead of zero.
    glm::vec3 lo(0.0f), hi(0.0f);
    if (!vertices.empty()) lo = hi = vertices[0];
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const glm::vec3 e = (hi - lo) * scale;
    return std::max(e.x * e.y * e.z, 1e-6f);
}

}  // namespace engine
