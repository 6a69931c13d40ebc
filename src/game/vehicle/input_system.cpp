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

namespace game {

namespace {
int saved_control_type(engine::Engine& e) {
    // No store (a bare test scene) reads like a first run: the steering wheel.
    return e.has_prefs() ? e.prefs().get_int(kControlTypeKey) : 0;
}

void show(const engine::ObjectRef& panel, bool on) {
    if (engine::SceneObject* o = panel.get()) o->set_active(on);
}
}  // namespace

void InputSystem::start() {
    start_routine(start_up());
}

engine::Routine InputSystem::start_up() {
    if (autoSwitch) controllType = InputType::Mobile;
    hornComponent = object().get_component<engine::kit::Horn>();
    camManager = object().get_component<engine::kit::CameraManager>();
    apply_saved_control_type();
    // The car (and its controller) may be spawned during the first frame; look it up after.
    co_await engine::wait_end_of_frame();
    controller = engine().find_first<engine::kit::VehicleController>();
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
    if (controllType == InputType::Keyboard) read_keyboard();

    car->move(motorInput, steerInput, handBrake);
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
    if (engine::Image* image = reverseImage.get()) image->sprite = reversing ? reverseOnSprite : reverseOffSprite;
}

void InputSystem::Throttle() {
    motorInput = reversing ? -1.0f : 1.0f;
}

void InputSystem::Geri() {
    motorInput = reversing ? -1.0f : 0.0f;
}

void InputSystem::ThrottleRelease() {
    if (controllType == InputType::Mobile) motorInput = 0.0f;
}

void InputSystem::Tepu() {
    steerInput = engine().input().axis("Horizontal");
}

void InputSystem::Steer(bool state) {
    steerInput = state ? 1.0f : -1.0f;
}

void InputSystem::SteerRelease() {
    if (controllType == InputType::Mobile) steerInput = 0.0f;
}

void InputSystem::Brake(bool state) {
    handBrake = state;
}

void InputSystem::ToggleReversing() {
    reversing = !reversing;
    // A gear button without a picture still changes gear.
    show_gear();
}

}  // namespace game
