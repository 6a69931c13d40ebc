/*
 * Holds a volume active until a body has stood in the stop's box for the dwell time, then
 * deactivates it for the release time and starts over.
 */
#include "game/traffic/scripted/bus_stop.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"

namespace game {

void BusStop::update() {
    engine::SceneObject* v = volume.get();
    engine::PhysicsWorld* physics = engine().physics();
    if (!v || !physics) return;
    const float dt = engine().time().delta_time;
    if (open_ > 0.0f) {
        open_ -= dt;
        if (open_ <= 0.0f) v->set_active(true);
        return;
    }
    const engine::Transform& t = transform();
    // The box is centred on this object, not on the volume, and takes half extents: a size of 4 m
    // reaches 2 m each way.
    const bool occupied = physics->body_in_box(t.position(), size * 0.5f, t.rotation()) != nullptr;
    standing_ = occupied ? standing_ + dt : 0.0f;
    if (standing_ >= dwell) {
        standing_ = 0.0f;
        // Must be above zero, because only the countdown branch reactivates the volume; hence the
        // 0.01 minimum at registration.
        open_ = release;
        v->set_active(false);
    }
}

void register_bus_stop(engine::TypeRegistry& reg) {
    reg.add<BusStop>("BusStop")
        .field("volume", &BusStop::volume)
        .field("size", &BusStop::size)
        .unit("m")
        .field("dwell", &BusStop::dwell)
        .unit("s")
        .at_least(0)
        .field("release", &BusStop::release)
        .unit("s")
        .at_least(0.01);
}

}  // namespace game
