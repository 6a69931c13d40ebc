#include "game/vehicle/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/kit/camera_manager.h"
#include "engine/kit/horn.h"
#include "engine/kit/steering_wheel.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/player_options.h"
#include "game/vehicle/autopilot.h"
#include "game/vehicle/trailer_assist.h"
#include "game/vehicle/vehicle_lights.h"

namespace game {

namespace {
int saved_control_type(engine::Engine& e) {
    // No store (a bare test scene) reads like a first run: the steering wheel.
    return e.has_prefs() ? e.prefs().get_int(kControlTypeKey) : 0;
}

void show(const engine::ObjectRef& panel, bool on) {
    if (engine::SceneObject* o = panel.get()) o->set_active(on);
}

// The reverse hint stays this long after the brake is let go. [s]
constexpr float kHintLinger = 3.0f;

// What the gear labels read in each gear.
constexpr const char* kForwardGear = "D";
constexpr const char* kReverseGear = "R";
}  // namespace

std::string control_family_label(ControlFamily family) {
    switch (family) {
        case ControlFamily::Keyboard:
            return "Controls: keyboard";
        case ControlFamily::OnScreen:
            return "Controls: on-screen";
        case ControlFamily::Automatic:
            break;
    }
    return "Controls: automatic";
}

std::string gear_choice_label(GearChoice gears) {
    return gears == GearChoice::Automatic ? "Gears: automatic" : "Gears: R toggle";
}

GearChoice saved_gear_choice(engine::Engine& e) {
    const int32_t v = e.has_prefs() ? e.prefs().get_int(kGearsKey) : 0;
    return v == static_cast<int32_t>(GearChoice::Automatic) ? GearChoice::Automatic : GearChoice::RToggle;
}

std::string reverse_how_to(GearChoice gears, ControlFamily family) {
    if (gears == GearChoice::Automatic) {
        return family == ControlFamily::OnScreen ? "To reverse: hold the back pedal at a standstill"
                                                 : "To reverse: hold S (or the back pedal) at a standstill";
    }
    return family == ControlFamily::OnScreen ? "To reverse: tap the gear button, then hold GAS"
                                             : "To reverse: press R (or the gear button), then hold W";
}

ControlFamily saved_control_family(engine::Engine& e) {
    const int32_t v = e.has_prefs() ? e.prefs().get_int(kControlsKey) : 0;
    return v > 0 && v < kControlFamilyCount ? static_cast<ControlFamily>(v) : ControlFamily::Automatic;
}

void InputSystem::start() {
    start_routine(start_up());
}

engine::Routine InputSystem::start_up() {
    if (autoSwitch) controllType = InputType::Mobile;
    hornComponent = object().get_component<engine::kit::Horn>();
    camManager = object().get_component<engine::kit::CameraManager>();
    apply_saved_control_type();
    set_control_family(saved_control_family(engine()));
    set_gears(saved_gear_choice(engine()));
    show_gear();
    show_reverse_how_to();
    // The car (and its controller) may be spawned during the first frame; look it up after.
    co_await engine::wait_end_of_frame();
    controller = engine().find_first<engine::kit::VehicleController>();
    trailerAssist = engine().find_first<TrailerAssist>();
    if (engine::kit::VehicleController* c = controller.get(); c && engine().has_prefs()) {
        c->speedSensitiveSteering = options::option(engine().prefs(), options::kSpeedSteering) != 0;
    }
}

void InputSystem::apply_saved_control_type() {
    // Three independent tests, each reading the key afresh: any other value leaves the panels
    // as the scene set them and enables no steering source.
    if (saved_control_type(engine()) == static_cast<int>(ControlChoice::SteeringWheel)) {
        show(sWheel, true);
        show(arrowKeys, false);
        sWheelControl = true;
    }
    if (saved_control_type(engine()) == static_cast<int>(ControlChoice::ArrowButtons)) {
        show(sWheel, false);
        show(arrowKeys, true);
    }
    if (saved_control_type(engine()) == static_cast<int>(ControlChoice::Tilt)) {
        show(sWheel, false);
        show(arrowKeys, false);
        accelInput = true;
    }
}

void InputSystem::update() {
    update_reverse_how_to();
    engine::kit::VehicleController* car = controller.get();
    if (!car) return;

    if (accelInput) {
        const float tilt = engine().input().acceleration().x;
        // Inside the dead band the last tilt outside it keeps steering.
        if (tilt > kTiltDeadBand || tilt < -kTiltDeadBand) steerInput = tilt;
    }
    if (sWheelControl) {
        if (engine::kit::SteeringWheel* wheel = steeringWheel.get()) steerInput = wheel->clamped_value();
    }
    // Automatic: whichever the player used last drives. A key switches to the keyboard family
    // here; an on-screen control switches to the touch family when it is pressed.
    if (family_ == ControlFamily::Automatic) {
        if (keyboard_in_use()) {
            controllType = InputType::Keyboard;
        } else if (engine::kit::SteeringWheel* wheel = steeringWheel.get(); wheel && wheel->is_held()) {
            controllType = InputType::Mobile;
        }
    }
    if (controllType == InputType::Keyboard) {
        read_keyboard(*car);
    } else if (gears_ == GearChoice::Automatic) {
        drive_automatic(*car, gas_held_, back_held_);
    } else {
        update_reverse_hint(back_held_ && !reversing && std::abs(car->forward_speed_kmh()) < kStandingKmh);
    }

    // Reversing a trailer with the assist on, the player's steering is the trailer's.
    TrailerAssist* assist = trailerAssist.get();
    car->move(motorInput, assist ? assist->steer(steerInput, reversing) : steerInput, handBrake);
}

void InputSystem::read_keyboard(engine::kit::VehicleController& car) {
    using engine::Key;
    const engine::Input& in = engine().input();
    const float vertical = in.axis("Vertical");
    // Applied after tilt and wheel, so the keyboard always wins in its own family.
    steerInput = in.axis("Horizontal");
    if (gears_ == GearChoice::Automatic) {
        drive_automatic(car, vertical > 0.0f, vertical < 0.0f);
        handBrake = in.key(Key::Space);
    } else {
        motorInput = vertical > 0.0f ? (reversing ? -1.0f : 1.0f) : 0.0f;
        // Pulling back brakes and never reverses; reversing needs the R toggle.
        handBrake = in.key(Key::Space) || vertical < 0.0f;
        update_reverse_hint(vertical < 0.0f && !reversing && std::abs(car.forward_speed_kmh()) < kStandingKmh);
    }

    // A game controller has no R key: its reverse button comes through the named button.
    if (in.key_down(Key::R) || in.button_down(kReverseButton)) {
        reversing = !reversing;
        show_gear();
    }
    engine::kit::Horn* horn = hornComponent.get();
    if (horn && in.key(Key::H)) horn->horn_on();
    // Releasing Space silences the horn too; it sounds again next frame while H is held.
    if (horn && (in.key_up(Key::H) || in.key_up(Key::Space))) horn->horn_off();
    if (in.key_down(Key::C)) {
        if (engine::kit::CameraManager* cams = camManager.get()) cams->next_camera();
    }
}

void InputSystem::drive_automatic(engine::kit::VehicleController& car, bool ahead, bool back) {
    const bool along = reversing ? back : ahead;
    const bool against = reversing ? ahead : back;
    if (!against || along) {
        against_for_ = 0.0f;
        motorInput = along ? (reversing ? -1.0f : 1.0f) : 0.0f;
        return;
    }
    if (std::abs(car.forward_speed_kmh()) >= kStandingKmh) {
        // Rolling in the gear's direction: a pedal against it brakes (the controller brakes a
        // motor input against the motion).
        against_for_ = 0.0f;
        motorInput = reversing ? 1.0f : -1.0f;
        return;
    }
    // Standing: the coast brake holds the car until the pedal has been held long enough.
    motorInput = 0.0f;
    against_for_ += engine().time().delta_time;
    if (against_for_ < kAutoGearHold) return;
    against_for_ = 0.0f;
    reversing = !reversing;
    show_gear();
    motorInput = reversing ? -1.0f : 1.0f;
}

void InputSystem::update_reverse_hint(bool braking_at_rest) {
    const float dt = engine().time().delta_time;
    braked_at_rest_ = braking_at_rest ? braked_at_rest_ + dt : 0.0f;
    if (braked_at_rest_ >= kReverseHintAfter) {
        hint_left_ = kHintLinger;
    } else if (!braking_at_rest) {
        hint_left_ = std::max(0.0f, hint_left_ - dt);
    }
    if (reversing || gears_ != GearChoice::RToggle) hint_left_ = 0.0f;
    if (engine::Text* text = reverseHint.get()) {
        if (hint_left_ > 0.0f) text->text = kReverseHint;
        if (text->object().active_self() != (hint_left_ > 0.0f)) text->object().set_active(hint_left_ > 0.0f);
    }
}

void InputSystem::show_reverse_how_to() {
    engine::Text* text = reverseHowTo.get();
    if (!text) return;
    const Autopilot* route = engine().find_first<Autopilot>();
    how_to_left_ = route && route->needs_reverse() ? kReverseHowToSeconds : 0.0f;
    how_to_gear_ = reversing;
    if (how_to_left_ > 0.0f) text->text = reverse_how_to(gears_, family_);
    text->object().set_active(how_to_left_ > 0.0f);
}

void InputSystem::update_reverse_how_to() {
    if (!(how_to_left_ > 0.0f)) return;
    // Real seconds: a paused game keeps it up until the player has had the time to read it.
    how_to_left_ -= engine().time().unscaled_delta_time;
    // Once the player has changed gear they know how.
    if (reversing != how_to_gear_) how_to_left_ = 0.0f;
    if (engine::Text* text = reverseHowTo.get()) {
        if (!(how_to_left_ > 0.0f)) text->object().set_active(false);
    }
}

bool InputSystem::reverse_hint_shown() const {
    return hint_left_ > 0.0f;
}

void InputSystem::set_gears(GearChoice gears) {
    gears_ = gears;
    against_for_ = 0.0f;
    braked_at_rest_ = 0.0f;
    hint_left_ = 0.0f;
    if (engine::Text* text = reverseHint.get()) text->object().set_active(false);
    if (engine::Text* text = reverseHowTo.get(); text && how_to_left_ > 0.0f)
        text->text = reverse_how_to(gears_, family_);
}

void InputSystem::show_gear() {
    if (engine::Image* image = reverseImage.get()) {
        // A scene that gives no gear pictures keeps the button's own picture.
        const std::string& sprite = reversing ? reverseOnSprite : reverseOffSprite;
        if (!sprite.empty()) image->sprite = sprite;
        // The gear button's markers follow the gear, whatever changed it (its own press, the R
        // key, a game controller, automatic gears or the autopilot); the content makes each
        // marker read like the top bar in its gear.
        if (auto* marks = image->object().get_component<ilerigeri>()) {
            if (reversing) {
                marks->gerib(nullptr);
            } else {
                marks->ilerib(nullptr);
            }
        }
    }
    for (const auto& label : gearLabels) {
        if (engine::Text* text = label.get()) text->text = reversing ? kReverseGear : kForwardGear;
    }
}

void InputSystem::set_control_family(ControlFamily family) {
    family_ = family;
    if (family == ControlFamily::OnScreen) controllType = InputType::Mobile;
    if (family == ControlFamily::Keyboard) controllType = InputType::Keyboard;
    // Keyboard only: the on-screen driving controls go, so nothing drawn is dead. Otherwise
    // they come back, and the saved control type picks the steering panel again.
    const bool on_screen = family != ControlFamily::Keyboard;
    for (const auto& panel : touchControls) show(panel, on_screen);
    if (!on_screen) {
        show(sWheel, false);
        show(arrowKeys, false);
    } else {
        apply_saved_control_type();
    }
}

void InputSystem::touched() {
    if (family_ == ControlFamily::Automatic) controllType = InputType::Mobile;
}

bool InputSystem::keyboard_in_use() const {
    using engine::Key;
    const engine::Input& in = engine().input();
    return in.axis("Vertical") != 0.0f || in.axis("Horizontal") != 0.0f || in.key(Key::Space) || in.key_down(Key::R) ||
           in.key(Key::H) || in.key_down(Key::C) || in.button_down(kReverseButton);
}

void InputSystem::Throttle() {
    touched();
    gas_held_ = true;
    back_held_ = false;
    motorInput = reversing ? -1.0f : 1.0f;
}

void InputSystem::Geri() {
    touched();
    gas_held_ = false;
    back_held_ = true;
    motorInput = reversing ? -1.0f : 0.0f;
}

void InputSystem::ThrottleRelease() {
    gas_held_ = false;
    back_held_ = false;
    if (controllType == InputType::Mobile) motorInput = 0.0f;
}

void InputSystem::Tepu() {
    steerInput = engine().input().axis("Horizontal");
}

void InputSystem::Steer(bool state) {
    touched();
    steerInput = state ? 1.0f : -1.0f;
}

void InputSystem::SteerRelease() {
    if (controllType == InputType::Mobile) steerInput = 0.0f;
}

void InputSystem::Brake(bool state) {
    touched();
    handBrake = state;
}

void InputSystem::ToggleReversing() {
    reversing = !reversing;
    // A gear button without a picture still changes gear.
    show_gear();
}

}  // namespace game
