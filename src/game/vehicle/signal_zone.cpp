/*
 * Frees a traffic car's body while player colliders are inside its trigger, blinks the turn
 * signals, and registers both components along with the colour zones. The blink starts afresh,
 * lit, each time its component is enabled.
 */
#include "game/vehicle/signal_zone.h"

#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void trafikArabaFizik::on_trigger_enter(engine::Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    ++player_colliders_inside_;
    if (engine::Rigidbody* body = rb.get()) body->set_kinematic(false);
}

void trafikArabaFizik::on_trigger_exit(engine::Collider& other) {
    // An exit without a counted entry is ignored, so the count stays at 0 or above. With two
    // player colliders inside, the first exit leaves 1 and the body stays free; the second makes
    // it kinematic again.
    if (!other.object().compare_tag("Player") || player_colliders_inside_ == 0) return;
    if (--player_colliders_inside_ > 0) return;
    if (engine::Rigidbody* body = rb.get()) body->set_kinematic(true);
}

void SignalBlink::on_enable() {
    clock_ = 0.0f;
    light(true);
}

void SignalBlink::update() {
    if (halfPeriod <= 0.0f) return;
    clock_ += engine().time().delta_time;
    if (clock_ < halfPeriod) return;
    // Keeps the remainder so the rhythm does not drift: with a half period of 0.4, a clock of 0.5
    // carries on from 0.1.
    clock_ -= halfPeriod * std::floor(clock_ / halfPeriod);
    light(!lit_);
}

void SignalBlink::light(bool on) {
    lit_ = on;
    if (engine::MeshRenderer* r = lamp.get())
        r->material().set_color("_EmissionColor", on ? glow : engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
}

namespace {
template <SignalColour C, bool On>
void register_zone(engine::TypeRegistry& reg) {
    using Zone = SignalZone<C, On>;
    reg.add<Zone>(On ? Zone::names().on : Zone::names().off).field("Sinyal", &Zone::Sinyal);
}

template <std::size_t... I>
void register_zones(engine::TypeRegistry& reg, std::index_sequence<I...>) {
    (register_zone<static_cast<SignalColour>(I), true>(reg), ...);
    (register_zone<static_cast<SignalColour>(I), false>(reg), ...);
}
}  // namespace

void register_signal_types(engine::TypeRegistry& reg) {
    register_zones(reg, std::make_index_sequence<static_cast<std::size_t>(SignalColour::Count)>());
    reg.add<trafikArabaFizik>("trafikArabaFizik").field("rb", &trafikArabaFizik::rb);
    reg.add<SignalBlink>("SignalBlink")
        .field("lamp", &SignalBlink::lamp)
        .field("halfPeriod", &SignalBlink::halfPeriod)
        .at_least(0)
        .unit("s")
        .field("glow", &SignalBlink::glow);
}

}  // namespace game
