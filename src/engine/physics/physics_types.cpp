/*
 * Describes the physics components to a TypeRegistry, so that data can name a component and its
 * fields as strings and reach the C++ members behind them. One function does it all, with a chain
 * per type: field() ties a name to a member pointer, the calls after it qualify that field, and
 * op() ties a name to a method. Nothing here simulates; PhysicsWorld reads the resulting member
 * values when it steps. The centre of mass is the exception, with its own decoder and reader.
 */
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void register_physics_types(TypeRegistry& reg) {
    // Mass must be strictly positive, while either drag may be zero. Drag of 0.5 with a 0.02 s
    // step takes 0.5 · 0.02 = 1% of the velocity per step.
    reg.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .above(0)
        .unit("kg")
        .describe("Mass of the body.")
        .field("drag", &Rigidbody::drag)
        .at_least(0)
        .unit("1/s")
        .describe("Linear drag: the velocity loses drag times dt of itself per step.")
        .field("angularDrag", &Rigidbody::angularDrag)
        .at_least(0)
        .unit("1/s")
        .describe("Angular drag, as drag.")
        .field("useGravity", &Rigidbody::useGravity)
        .describe("Gravity pulls this body.")
        .field("isKinematic", &Rigidbody::isKinematic)
        .describe("Moved only by its Transform (game code), never by forces.")
        .field("interpolate", &Rigidbody::interpolate)
        .describe("Smooths the drawn pose between steps (accepted; poses are drawn as stepped).")
        .field_custom("centerOfMass", "vec3",
                      [](Rigidbody& rb, const nlohmann::json& j, RefResolver& r, std::string& err) {
                          glm::vec3 v;
                          // Decodes into a local first, so bad input returns false with the body's
                          // centre untouched.
                          if (!FieldCodec<glm::vec3>::decode(j, v, r, err)) return false;
                          rb.set_center_of_mass(v);
                          return true;
                      })
        // Set only when a scene moves it; otherwise the colliders place it.
        .reads([](const Rigidbody& rb) {
            // A default-constructed json is null, which keeps "not set" distinct from a custom
            // centre of (0, 0, 0).
            return rb.has_custom_center_of_mass() ? FieldCodec<glm::vec3>::encode(rb.centerOfMass) : nlohmann::json();
        })
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        .op("set_kinematic", &Rigidbody::set_kinematic)
        .op("set_use_gravity", &Rigidbody::set_use_gravity)
        .op("set_freeze_rotation", &Rigidbody::set_freeze_rotation)
        .op("sleep", &Rigidbody::sleep)
        .op("wake", &Rigidbody::wake);

    // Collider is abstract; this entry holds what the shapes below inherit. PhysicsWorld compares
    // isTrigger with the live object in rebuild_structure(), which runs only once the structure is
    // marked dirty.
    reg.add<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .op("set_trigger", &Collider::set_trigger);
    reg.add<BoxCollider>("BoxCollider").inherit<Collider>().field("size", &BoxCollider::size);
    reg.add<SphereCollider>("SphereCollider").inherit<Collider>().field("radius", &SphereCollider::radius);
    // Height includes both caps: the defaults leave a straight part of 2 - 2 · 0.5 = 1 m.
    reg.add<CapsuleCollider>("CapsuleCollider")
        .inherit<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    reg.add<MeshCollider>("MeshCollider")
        .inherit<Collider>()
        .field("mesh", &MeshCollider::mesh)
        .field("convex", &MeshCollider::convex)
        .field("vertices", &MeshCollider::vertices)
        .field("triangles", &MeshCollider::triangles);

    // Does not inherit Collider's entry, so isTrigger and center are not listed; PhysicsWorld
    // keeps wheels in their own list.
    reg.add<WheelCollider>("WheelCollider")
        .field("mass", &WheelCollider::mass)
        .field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("targetPosition", &WheelCollider::targetPosition)
        .field("forwardStiffness", &WheelCollider::forwardStiffness)
        .field("sidewaysStiffness", &WheelCollider::sidewaysStiffness);

    // Each physics step with a positive dt calls sync() on the joint, which rebuilds the
    // constraint after a change of ends.
    reg.add<ConfigurableJoint>("ConfigurableJoint")
        .field("connectedBody", &ConfigurableJoint::connectedBody)
        .field("anchor", &ConfigurableJoint::anchor)
        .field("enableCollision", &ConfigurableJoint::enableCollision)
        .op("set_enable_collision", &ConfigurableJoint::set_enable_collision);

    // Only the tuning values are listed; grounded state and velocity are private.
    reg.add<CharacterController>("CharacterController")
        .field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("center", &CharacterController::center)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
}

}  // namespace engine
