/*
 * Couples a trailer to the player's car and switches cameras around the trailer's parking zone.
 * The trigger handlers do the one-off work: TrailerConnection joints and re-parents the trailer,
 * swaps lamps in the car's own lists, sets Trailer::isActive and destroys its object. From then on
 * Trailer::update reads that flag each frame to drive the wheels. TrailerCamera works separately,
 * counting the car's colliders to tell arrival from departure, and the two meet only in the camera
 * manager.
 */
#include "game/vehicle/trailer.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/camera_manager.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "game/parking/checkpoint.h"
#include "game/vehicle/flash_light.h"

namespace game {

namespace {
// The trailer rolls along on its own a little once coupled, so it never drags like a brake.
constexpr float kRollingTorque = 0.5f;
constexpr char kHitchName[] = "Connect_Trigger";

// The tag is read from the rigidbody's object, because the collider that touched may sit on an
// untagged child. A collider without a body is judged by its own tag.
bool is_player_body(engine::Collider& c) {
    engine::Rigidbody* rb = c.attached_rigidbody();
    return rb ? rb->object().compare_tag("Player") : c.object().compare_tag("Player");
}

// An index past the end and an empty handle both give an empty reference, so callers may pass a
// list shorter than two.
engine::ObjectRef lamp_object(const std::vector<engine::Handle<engine::Light>>& lamps, std::size_t i) {
    engine::Light* l = i < lamps.size() ? lamps[i].get() : nullptr;
    return l ? engine::ObjectRef(&l->object()) : engine::ObjectRef();
}

// The first two entries of `list` become `lamps[0]` and `[1]` (the list grows if shorter).
// The car's own lamps they replace are switched off: nothing drives them any more, and the car
// usually backs up to the trailer, so its reverse lamps would otherwise stay lit for good.
void take_over_two(std::vector<engine::ObjectRef>& list, const std::vector<engine::Handle<engine::Light>>& lamps) {
    // Only slots 0 and 1 are replaced: a list of four keeps its entries 2 and 3.
    if (list.size() < 2) list.resize(2);
    for (std::size_t i = 0; i < 2; ++i) {
        // The old lamp has to go dark before its slot is overwritten, which drops the list's
        // reference to it. If the trailer has one lamp, slot 1 ends up empty and the car's second
        // lamp is still switched off.
        if (engine::SceneObject* old = list[i].get()) old->set_active(false);
        list[i] = lamp_object(lamps, i);
    }
}
}  // namespace

// Trailer -------------------------------------------------------------------------------------

void Trailer::start() {
    // The body is searched for upwards from the first wheel and may differ from `rigid`, which is
    // looked up on this object alone. An empty first handle leaves the centre of mass unset, even
    // if later wheels exist.
    engine::WheelCollider* first = Wheel_Colliders.empty() ? nullptr : Wheel_Colliders.front().get();
    if (first) {
        if (auto* body = first->object().get_component_in_parent<engine::Rigidbody>()) {
            body->set_center_of_mass(centerOfMass);
        }
    }
    engine::Rigidbody* own = object().get_component<engine::Rigidbody>();
    rigid = engine::Handle<engine::Rigidbody>(own);
    if (own) own->interpolate = true;
}

void Trailer::update() {
    // The shorter list sets the count: six wheels with four meshes pose four pairs.
    const std::size_t n = std::min(Wheel_Colliders.size(), Wheel_Transforms.size());
    for (std::size_t i = 0; i < n; ++i) {
        engine::WheelCollider* w = Wheel_Colliders[i].get();
        engine::SceneObject* mesh = Wheel_Transforms[i].get();
        if (!w || !mesh) continue;
        glm::vec3 p;
        glm::quat q;
        w->get_world_pose(p, q);
        mesh->transform().set_position_and_rotation(p, q);
    }
    // Posing comes before this return, so the wheel meshes follow their wheels on an uncoupled
    // trailer too.
    if (!isActive) return;
    for (const auto& h : Wheel_Colliders) {
        // Torque is rewritten every frame while coupled, and a wheel in the air gets 0 so that it
        // is not spun up.
        if (engine::WheelCollider* w = h.get()) w->motor_torque = w->is_grounded() ? kRollingTorque : 0.0f;
    }
}

// Does more than set the flag: the trailer's own indicators and the joint's collision setting
// follow `state`. Coupling writes isActive directly and leaves those two as they are.
void Trailer::SetActive(bool state) {
    isActive = state;
    if (auto* indicators = object().get_component<FlashLight>()) indicators->isActive = state;
    if (auto* joint = object().get_component<engine::ConfigurableJoint>()) joint->set_enable_collision(state);
}

// TrailerConnection ---------------------------------------------------------------------------

void TrailerConnection::start() {
    engine::SceneObject* car = engine().find_with_tag("Player");
    // Looked up once. Without a tagged car that has a rigidbody the handle stays empty, and the
    // trigger handler returns early on every contact.
    player = engine::Handle<engine::Rigidbody>(car ? car->get_component<engine::Rigidbody>() : nullptr);
    if (!connectionSound)
        connectionSound = engine::Handle<engine::AudioSource>(object().get_component<engine::AudioSource>());
}

void TrailerConnection::on_trigger_enter(engine::Collider& other) {
    // Once destroy() has been requested, further contacts are ignored, so one coupling cannot
    // advance the checkpoints twice.
    if (object().pending_destroy() || other.object().name() != kHitchName) return;
    engine::SceneObject* trailer = cJoint.get();
    engine::Rigidbody* car_body = player.get();
    if (!trailer || !car_body) return;  // nothing to couple to: stay ready

    // Runs before set_parent: afterwards this trigger's ancestors lead up to the car, and a
    // manager above the trailer's old place would no longer be found.
    if (auto* checkpoints = object().get_component_in_parent<CheckpointManager>()) checkpoints->NextCheckpoint();
    if (auto* joint = trailer->get_component<engine::ConfigurableJoint>()) joint->set_connected_body(car_body);
    trailer->set_parent(&car_body->object(), true);
    if (engine::AudioSource* sound = connectionSound.get()) sound->play();
    if (auto* t = trailer->get_component<Trailer>()) t->isActive = true;
    // Ends any camera lock set by TrailerCamera: camera 0 is shown and the player may switch
    // again.
    if (auto* cameras = engine().find_first<engine::kit::CameraManager>()) {
        cameras->set_allow_switching(true);
        cameras->activate(0);
    }
    // The trailer now hangs below the car, so the car's controller is among our ancestors.
    if (auto* controller = object().get_component_in_parent<engine::kit::VehicleController>()) {
        // The lists are changed in place, so the controller drives the trailer's lamps from now
        // on.
        take_over_two(controller->brake_lights(), brakeLights);
        take_over_two(controller->reverse_lights(), reverseLights);
    }
    // The search starts at the car's hitch, not at this trigger, whose ancestors include the
    // trailer and any FlashLight of its own.
    if (auto* indicators = other.object().get_component_in_parent<FlashLight>()) {
        if (indicators->flashLights.size() < 2) indicators->flashLights.resize(2);
        for (std::size_t i = 0; i < 2; ++i) {
            // An indicator caught mid-blink would otherwise stay lit, since its handle is about to
            // be replaced.
            if (engine::Light* old = indicators->flashLights[i].get()) old->intensity = 0.0f;
            indicators->flashLights[i] = i < flashLights.size() ? flashLights[i] : engine::Handle<engine::Light>();
        }
    }
    object().destroy();
}

// TrailerCamera -------------------------------------------------------------------------------

void TrailerCamera::start() {
    if (engine::SceneObject* cp = checkPoints.get()) cp->set_active(false);
    manager = engine::Handle<engine::kit::CameraManager>(engine().find_first<engine::kit::CameraManager>());
}

void TrailerCamera::on_trigger_enter(engine::Collider& other) {
    // Other bodies are rejected before the count changes. With three car colliders, the first
    // takes it from 0 to 1 and runs the arrival; the next two only raise it to 3.
    if (!is_player_body(other) || player_colliders_inside_++ > 0) return;
    if (auto* m = manager.get()) {
        m->activate(cameraIndex);
        m->set_allow_switching(false);
    }
    if (engine::SceneObject* cp = checkPoints.get()) cp->set_active(true);
    if (engine::SceneObject* arrow = helpArrow.get()) arrow->destroy();
}

void TrailerCamera::on_trigger_exit(engine::Collider& other) {
    // The test for 0 stops an unmatched exit from making the count negative. From 3, the first two
    // exits only count down and the third restores camera 0.
    if (!is_player_body(other) || player_colliders_inside_ == 0 || --player_colliders_inside_ > 0) return;
    if (auto* m = manager.get()) {
        m->activate(0);
        m->set_allow_switching(true);
    }
}

// state() and range() apply to the field named just before them, so their place in the chain
// matters.
void register_trailer_types(engine::TypeRegistry& reg) {
    reg.add<Trailer>("Trailer")
        .field("Wheel_Colliders", &Trailer::Wheel_Colliders)
        .field("Wheel_Transforms", &Trailer::Wheel_Transforms)
        .field("rigid", &Trailer::rigid)
        .state()
        .field("centerOfMass", &Trailer::centerOfMass)
        .field("isActive", &Trailer::isActive)
        .op("SetActive", &Trailer::SetActive);
    reg.add<TrailerConnection>("TrailerConnection")
        .field("cJoint", &TrailerConnection::cJoint)
        .field("connectionSound", &TrailerConnection::connectionSound)
        .field("player", &TrailerConnection::player)
        .state()
        .field("brakeLights", &TrailerConnection::brakeLights)
        .field("reverseLights", &TrailerConnection::reverseLights)
        .field("flashLights", &TrailerConnection::flashLights);
    reg.add<TrailerCamera>("TrailerCamera")
        .field("manager", &TrailerCamera::manager)
        .state()
        .field("cameraIndex", &TrailerCamera::cameraIndex)
        .range(0, 1e9)
        .field("helpArrow", &TrailerCamera::helpArrow)
        .field("checkPoints", &TrailerCamera::checkPoints);
}

}  // namespace game
