// Colliders: the shapes of scene objects. A solid collider belongs to the nearest Rigidbody
// among its object and parents (part of that body's compound shape) or, with none, is a static
// obstacle that follows its object. A trigger never pushes anything; it reports bodies passing
// through it.
//
// The physics layer of a collider is its object's layer.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleMesh;

namespace engine {

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// Reports overlaps instead of pushing. [Default: false]
    bool isTrigger = false;
    /// Centre of the shape in the object's local space. [Units: m] [Default: (0, 0, 0)]
    glm::vec3 center{0.0f};

    bool is_trigger() const { return isTrigger; }
    void set_trigger(bool on);
    // The nearest enabled Rigidbody among this object and its parents.
    Rigidbody* attached_rigidbody() const;
    // Call after changing a shape field at run time.
    void mark_dirty();

    void on_enable() override;
    void on_disable() override;

    // Physics internals -----------------------------------------------------------------------
    // The shape in the object's local frame (scaled by the object's scale), centred on `center`.
    virtual std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) = 0;
    // The numbers make_shape builds a simple shape from: a collider shown again with the same
    // ones keeps its shape instead of building a new one. False: always build anew.
    virtual bool shape_key(const glm::vec3& /*scale*/, glm::vec4& /*out*/) const { return false; }
    // Volume for the automatic centre of mass. [Units: m³]
    virtual float volume(const glm::vec3& scale) const = 0;
    btCollisionShape* shape() const { return shape_.get(); }
    void ensure_shape();
    uint32_t serial() const { return serial_; }
    // The body this collider moves with (its compound's, or a trigger's carrier), if any.
    Rigidbody* proxy_body() const { return body_ ? body_ : proxy_.body; }
    // The object's layer as the world read it at the last step (0..31).
    int physics_layer() const { return proxy_.layer; }
    PhysicsWorld* world() const { return world_; }
    void set_world(PhysicsWorld* w) { world_ = w; }
    void release_bullet();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // static or trigger collision object
    Rigidbody* body_ = nullptr;                  // compound this collider is part of
    PhysicsProxy proxy_;
    bool in_world_ = false;
    bool shape_dirty_ = true;
    uint32_t serial_ = 0;
    glm::vec3 synced_position_{0.0f};
    glm::quat synced_rotation_{1, 0, 0, 0};
    glm::vec3 built_scale_{1.0f};
    bool keyed_ = false;  // shape_ was built from built_key_
    glm::vec4 built_key_{0.0f};
};

class BoxCollider final : public Collider {
public:
    /// Edge lengths. [Units: m] [Limit: > 0] [Default: (1, 1, 1)]
    glm::vec3 size{1.0f};
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) override;
    bool shape_key(const glm::vec3& scale, glm::vec4& out) const override;
    float volume(const glm::vec3& scale) const override;
};

class SphereCollider final : public Collider {
public:
    /// Radius. [Units: m] [Limit: > 0] [Default: 0.5]
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) override;
    bool shape_key(const glm::vec3& scale, glm::vec4& out) const override;
    float volume(const glm::vec3& scale) const override;
};

class CapsuleCollider final : public Collider {
public:
    /// Radius. [Units: m] [Limit: > 0] [Default: 0.5]
    float radius = 0.5f;
    /// Total height, end caps included. [Units: m] [Limit: > 0] [Default: 2]
    float height = 2.0f;
    /// Long axis: 0 = X, 1 = Y, 2 = Z. [Default: 1]
    int direction = 1;
    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) override;
    float volume(const glm::vec3& scale) const override;
};

// A collider from a named procedural mesh or from triangle data.
class MeshCollider final : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    /// "plane" (10 × 10 m, facing +Y, like the renderer's plane), "box" (1 m cube) or "" to
    /// use `vertices`/`triangles`. [Default: "plane"]
    std::string mesh = "plane";
    /// Wraps the mesh in its convex hull (needed for a mesh on a moving body or a trigger
    /// that must see bodies wholly inside it). [Default: false]
    bool convex = false;
    /// Vertex positions for a custom mesh. [Units: m] [Default: empty]
    std::vector<glm::vec3> vertices;
    /// Vertex indices, three per triangle, each < vertices count. [Default: empty]
    std::vector<int> triangles;

    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) override;
    float volume(const glm::vec3& scale) const override;

private:
    std::unique_ptr<btTriangleMesh> triangle_mesh_;
    std::unique_ptr<btCollisionShape> plane_slab_;
};

}  // namespace engine
