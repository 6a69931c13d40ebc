/*
 * Blinks whichever of two lamps is nearer to the target, and leaves the other dark. A routine
 * started in awake first records the objects of both lamps; until it has, update finds no
 * references and returns. From then on update compares the two distances each frame and starts or
 * stops one blink routine, with fRight and fLeft recording which side is running. Distances are
 * measured from the recorded objects, while brightness is written to whatever lamps flashLights
 * holds at that moment.
 */
#include "game/vehicle/flash_light.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/light.h"

namespace game {
namespace {
constexpr int kLeftLamp = 0;
constexpr int kRightLamp = 1;
}  // namespace

void FlashLight::awake() {
    start_routine(CaptureLamps());
}

engine::Routine FlashLight::CaptureLamps() {
    co_await engine::wait_end_of_frame();
    // The size test comes first, so the two index reads after it stay in range.
    if (flashLights.size() < 2 || !flashLights[kLeftLamp] || !flashLights[kRightLamp]) {
        engine::log::warning("FlashLight on '" + object().name() + "': needs a left and a right lamp; guidance is off");
        co_return;
    }
    tLeft = engine::ObjectRef(&flashLights[kLeftLamp]->object());
    tRight = engine::ObjectRef(&flashLights[kRightLamp]->object());
}

void FlashLight::update() {
    engine::SceneObject* target = tTarget.get();
    if (!target || !isActive) return;
    engine::SceneObject* left = tLeft.get();
    engine::SceneObject* right = tRight.get();
    if (!left || !right) return;
    const glm::vec3 goal = target->transform().position();
    distanceLeft = glm::distance(left->transform().position(), goal);
    distanceRight = glm::distance(right->transform().position(), goal);
    const bool middle = distanceLeft == distanceRight;
    // With 5.2 m on the left and 4.8 m on the right, the right lamp blinks. The flag test keeps a
    // running blink from being restarted every frame, which would hold it at the beginning of its
    // cycle.
    if (distanceLeft > distanceRight && !fRight) {
        right_ = start_routine(FlashRight());
    } else if (distanceLeft < distanceRight && !fLeft) {
        left_ = start_routine(FlashLeft());
    } else if (middle) {
        stop_sides();
        // Said when the target comes to the middle, not again for every frame it stays there.
        if (!cancelled_) engine::log::info("Cancel");
    }
    cancelled_ = middle;
}

void FlashLight::stop_sides() {
    stop_routine(right_);
    stop_routine(left_);
    right_ = {};
    left_ = {};
    // With both sides stopped either may start again once the target moves off the middle.
    fRight = false;
    fLeft = false;
}

// Not a coroutine itself: the body runs in full during the call, so the left blink is stopped and
// the flags are set before start_routine receives the Blink routine.
engine::Routine FlashLight::FlashRight() {
    stop_routine(left_);
    left_ = {};
    fRight = true;
    fLeft = false;
    // The stopped blink may have left this lamp lit.
    set_intensity(kLeftLamp, 0.0f);
    return Blink(kRightLamp);
}

engine::Routine FlashLight::FlashLeft() {
    stop_routine(right_);
    right_ = {};
    fLeft = true;
    fRight = false;
    set_intensity(kRightLamp, 0.0f);
    return Blink(kLeftLamp);
}

// Endless, so it runs until its handle is stopped. Lamp and flashTime are looked up again at each
// step, so replaced lamps join in at the next change; 0.47 s gives a 0.94 s cycle.
engine::Routine FlashLight::Blink(int lamp) {
    for (;;) {
        set_intensity(lamp, 0.0f);
        co_await engine::wait_seconds(flashTime);
        set_intensity(lamp, 1.0f);
        co_await engine::wait_seconds(flashTime);
    }
}

void FlashLight::set_intensity(int lamp, float intensity) {
    // The list can change while a blink runs, so the index is checked on each call.
    if (static_cast<std::size_t>(lamp) >= flashLights.size()) return;
    if (engine::Light* l = flashLights[static_cast<std::size_t>(lamp)].get()) l->intensity = intensity;
}

void FlashLight::SetTarget(engine::SceneObject* newTarget) {
    tTarget = engine::ObjectRef(newTarget);
}

void register_flash_light(engine::TypeRegistry& reg) {
    if (reg.find("FlashLight")) return;
    reg.add<FlashLight>("FlashLight")
        .field("flashLights", &FlashLight::flashLights)
        .field("distanceRight", &FlashLight::distanceRight)
        .state()
        .unit("m")
        .field("distanceLeft", &FlashLight::distanceLeft)
        .state()
        .unit("m")
        .field("tLeft", &FlashLight::tLeft)
        .state()
        .field("tRight", &FlashLight::tRight)
        .state()
        .field("tTarget", &FlashLight::tTarget)
        .field("flashTime", &FlashLight::flashTime)
        .at_least(0)
        .unit("s")
        .field("isActive", &FlashLight::isActive)
        .field("fRight", &FlashLight::fRight)
        .state()
        .field("fLeft", &FlashLight::fLeft)
        .state()
        .op("SetTarget", &FlashLight::SetTarget);
}

}  // namespace game
