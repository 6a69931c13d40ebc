/*
 * Measures how far each wheel of an axle has travelled on its suspension and turns the difference
 * into opposing forces on the car body. antiroll::fixed_update does this on every physics step and
 * needs both wheels and a rigidbody on the object or a parent; otherwise it applies nothing.
 */
#include "game/vehicle/anti_roll.h"

#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace game {

float wheel_travel(const engine::WheelCollider& wheel, bool& grounded) {
    engine::WheelHit hit;
    grounded = wheel.get_ground_hit(hit);
    // The negated test also catches a NaN distance and avoids dividing by zero.
    if (!grounded || !(wheel.suspensionDistance > 0.0f)) return 1.0f;
    // In the wheel's own space the contact lies below the centre: h = -0.5 with radius 0.35 and
    // distance 0.3 gives 0.5, half extended.
    const float h = wheel.transform().inverse_transform_point(hit.point).y;
    return (-h - wheel.radius) / wheel.suspensionDistance;
}

void antiroll::fixed_update() {
    engine::WheelCollider* left = WheelL.get();
    engine::WheelCollider* right = WheelR.get();
    engine::Rigidbody* body = object().get_component_in_parent<engine::Rigidbody>();
    if (!left || !right || !body) return;
    bool left_grounded = false, right_grounded = false;
    const float travel_l = wheel_travel(*left, left_grounded);
    const float travel_r = wheel_travel(*right, right_grounded);
    // Travel 0.2 left and 0.7 right at 5000 gives -2500: the compressed left side is pushed up by
    // 2500 and the right side down.
    const float force = (travel_l - travel_r) * AntiRollValue;
    // Equal and opposite: the bar twists the body back level without lifting or pressing it.
    if (left_grounded) {
        body->add_force_at_position(left->transform().up() * -force, left->transform().position());
    }
    // An airborne wheel still counts as travel 1 in the difference but receives no force itself.
    if (right_grounded) {
        body->add_force_at_position(right->transform().up() * force, right->transform().position());
    }
}

void register_anti_roll(engine::TypeRegistry& reg) {
    reg.add<antiroll>("antiroll")
        .field("WheelL", &antiroll::WheelL)
        .field("WheelR", &antiroll::WheelR)
        .field("AntiRollValue", &antiroll::AntiRollValue);
}

}  // namespace game
