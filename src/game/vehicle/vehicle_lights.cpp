/*
 * Switches lamps, materials and marker objects in response to pedal, button and scene-start calls.
 * The handlers keep no state of their own: each writes fixed values, or the opposite of an
 * object's current active flag, straight to what its handles point at. Nearly all of them go
 * through two helpers that skip empty handles, so a control may be left partly wired. NightDriving
 * differs in that it presses another object's button and lets that button's wiring do the work.
 */
#include "game/vehicle/vehicle_lights.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/ui/widgets.h"

namespace game {

namespace {
// Sets the intensity outright instead of scaling it, so a lamp's earlier brightness is not
// remembered.
void set_all(const LightList& lamps, float intensity) {
    for (const auto& h : lamps) {
        if (engine::Light* l = h.get()) l->intensity = intensity;
    }
}

void show(const engine::ObjectRef& o, bool on) {
    if (engine::SceneObject* obj = o.get()) obj->set_active(on);
}

// Authored as 8-bit channels, as the button art was.
engine::Color from_bytes(int r, int g, int b, int a) {
    // Maps 0..255 to 0..1 without clamping: 100 becomes about 0.39 and 255 becomes 1.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
}  // namespace

void dddenemeee::OnPointerDown() {
    show(lambalar, true);
    set_all(brakeLights, 1.0f);
    if (engine::Material* m = lightMaterial.get()) m->set_float("_Intensity", 0.1f);
    // Press and release both write 0 here, so using the pedal while reversing puts the reverse
    // lamps out until other code sets them again.
    set_all(reverseLights, 0.0f);
}

void dddenemeee::OnPointerUp() {
    show(lambalar, false);
    set_all(brakeLights, 0.0f);
    if (engine::Material* m = lightMaterial.get()) m->set_float("_Intensity", 0.0f);
    set_all(reverseLights, 0.0f);
}

void frenMaterial::onPress() {
    // Emission is about 0.39 red with alpha 0; release raises the red to 1. Until the first press
    // the material keeps its authored colour.
    if (engine::Material* m = thisMat.get()) m->set_color("_EmissionColor", from_bytes(100, 0, 0, 0));
}

void frenMaterial::onRelease() {
    if (engine::Material* m = thisMat.get()) m->set_color("_EmissionColor", from_bytes(255, 0, 0, 0));
}

// The list not chosen keeps its intensity, so switching from brake to reverse takes two calls:
// type 0 with value 0, then another type with the new value.
void brakeLight::LightIntensity(int type, float value) {
    set_all(type == 0 ? brakeLights : reverseLights, value);
}

void lambaackapa::start() {
    // The scene must define the tag; the lamps themselves are switched through `lamba`.
    std::vector<engine::SceneObject*> lamps;
    engine().find_all_with_tag("geceLamba", lamps);
}

// Reads the target's own flag and gives the lamp the opposite: a hidden target turns it on. If the
// same press also toggles the target, the order of the two calls decides the result. A null target
// leaves the lamp alone.
void lambaackapa::AcKapa(engine::SceneObject* target) {
    if (!target) return;
    show(lamba, !target->active_self());
}

void NightDriving::start() {
    // A missing car, child or button each yields null for the next step, so all three failures end
    // in the one warning below.
    engine::SceneObject* car = engine().find_with_tag("Player");
    engine::SceneObject* sw = car ? car->find_child(lampSwitch) : nullptr;
    auto* button = sw ? sw->get_component<engine::Button>() : nullptr;
    if (!button) {
        engine::log::warning("NightDriving: no lamp switch '" + lampSwitch + "' on the player's car");
        return;
    }
    button->click();
}

// Whatever the scene had visible, this leaves `geri` shown and `ileri` hidden.
void ilerigeri::start() {
    ilerib(nullptr);
}

// The argument is ignored. Both markers are written on each call, so repeating it changes nothing
// and the pair cannot end up both shown.
void ilerigeri::ilerib(engine::SceneObject*) {
    show(ileri, false);
    show(geri, true);
}

void ilerigeri::gerib(engine::SceneObject*) {
    show(ileri, true);
    show(geri, false);
}

void pasifTus::Pasif() {
    show(reklamReward, false);
}

// Flips the object's own flag, so two calls restore it; unlike Pasif, it acts on the argument and
// not on `reklamReward`.
void pasifTus::ToggleObject(engine::SceneObject* target) {
    if (target) target->set_active(!target->active_self());
}

// The strings are the registered names, separate from the C++ identifiers, so renaming a member
// does not require renaming its entry.
void register_vehicle_light_types(engine::TypeRegistry& reg) {
    reg.add<dddenemeee>("dddenemeee")
        .field("lambalar", &dddenemeee::lambalar)
        .field("brakeLights", &dddenemeee::brakeLights)
        .field("reverseLights", &dddenemeee::reverseLights)
        .field("lightMaterial", &dddenemeee::lightMaterial)
        .field("reverseMaterial", &dddenemeee::reverseMaterial)
        .op("OnPointerDown", &dddenemeee::OnPointerDown)
        .op("OnPointerUp", &dddenemeee::OnPointerUp);
    reg.add<frenMaterial>("frenMaterial")
        .field("thisMat", &frenMaterial::thisMat)
        .op("onPress", &frenMaterial::onPress)
        .op("onRelease", &frenMaterial::onRelease);
    reg.add<brakeLight>("brakeLight")
        .field("brakeLights", &brakeLight::brakeLights)
        .field("reverseLights", &brakeLight::reverseLights)
        .field("lightMaterial", &brakeLight::lightMaterial)
        .field("reverseMaterial", &brakeLight::reverseMaterial);
    reg.add<NightDriving>("NightDriving").field("lampSwitch", &NightDriving::lampSwitch);
    reg.add<lambaackapa>("lambaackapa").field("lamba", &lambaackapa::lamba).op("AcKapa", &lambaackapa::AcKapa);
    reg.add<ilerigeri>("ilerigeri")
        .field("ileri", &ilerigeri::ileri)
        .field("geri", &ilerigeri::geri)
        .op("ilerib", &ilerigeri::ilerib)
        .op("gerib", &ilerigeri::gerib);
    reg.add<pasifTus>("pasifTus")
        .field("reklamReward", &pasifTus::reklamReward)
        .op("Pasif", &pasifTus::Pasif)
        .op("ToggleObject", &pasifTus::ToggleObject);
}

}  // namespace game
