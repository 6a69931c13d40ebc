#include "game/vehicle/input_system.h"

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
    show_gear();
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
    if (controllType == InputType::Keyboard) read_keyboard();

    // Reversing a trailer with the assist on, the player's steering is the trailer's.
    TrailerAssist* assist = trailerAssist.get();
    car->move(motorInput, assist ? assist->steer(steerInput, reversing) : steerInput, handBrake);
}

void InputSystem::read_keyboard() {
    using engine::Key;
    const engine::Input& in = engine().input();
    const float vertical = in.axis("Vertical");
    motorInput = vertical > 0.0f ? (reversing ? -1.0f : 1.0f) : 0.0f;
    // Applied after tilt and wheel, so the keyboard always wins in its own family.
    steerInput = in.axis("Horizontal");
    // Pulling back brakes and never reverses; reversing needs the R toggle.
    handBrake = in.key(Key::Space) || vertical < 0.0f;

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

void InputSystem::show_gear() {
    if (engine::Image* image = reverseImage.get()) {
        // A scene that gives no gear pictures keeps the button's own picture.
        const std::string& sprite = reversing ? reverseOnSprite : reverseOffSprite;
        if (!sprite.empty()) image->sprite = sprite;
        // The gear button's markers show the gear it changes to, whatever changed the gear
        // (its own press, the R key, a game controller or the autopilot).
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
    motorInput = reversing ? -1.0f : 1.0f;
}

void InputSystem::Geri() {
    touched();
    motorInput = reversing ? -1.0f : 0.0f;
}

void InputSystem::ThrottleRelease() {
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
