// The player's controls turned into the three inputs of the car's vehicle controller: motor,
// steering and hand brake. One component serves both control families at once:
//   - keyboard: the "Horizontal" and "Vertical" axes and the R (reverse gear), H (horn),
//     Space (hand brake) and C (next camera) keys, recomputed every frame; a game controller
//     drives through the same axes (left stick) and reverses with the "Reverse" button;
//   - touch: on-screen pedals and buttons call the public operations below and their values
//     persist between frames; steering comes from the on-screen wheel, the arrow buttons or
//     tilt, as chosen by the saved "ControlType".
// Nothing reaches the car until the end of the first frame, when the controller is looked up.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
namespace kit {
class VehicleController;
class Horn;
class CameraManager;
class SteeringWheel;
}  // namespace kit
}  // namespace engine

namespace game {

enum class InputType : int32_t { Keyboard = 0, Mobile = 1 };

// The saved control choice, under "ControlType". The values are saved data: keep them.
enum class ControlChoice : int32_t { SteeringWheel = 0, ArrowButtons = 1, Tilt = 3 };
inline constexpr const char* kControlTypeKey = "ControlType";

// The named input button (content/input.json) that toggles reverse gear alongside the R key,
// so a game controller can back up too; a config without it leaves only the key.
inline constexpr const char* kReverseButton = "Reverse";

// Tilt smaller than this (in g, either side) is the phone held level: steering keeps its value.
inline constexpr float kTiltDeadBand = 0.2f;

class InputSystem : public engine::Component {
public:
    /// Active control family: "Keyboard" or "Mobile" (0 or 1). [Default: Keyboard]
    InputType controllType = InputType::Keyboard;
    /// The car's vehicle controller, found in the scene after the first frame. [Default: none]
    engine::Handle<engine::kit::VehicleController> controller;
    /// When true, the touch family is switched on at start. [Default: false]
    bool autoSwitch = false;
    /// Throttle: 1 forward, -1 backward, 0 none. [Limit: -1..1] [Default: 0]
    float motorInput = 0.0f;
    /// Steering: negative left, positive right. [Limit: -1..1] [Default: 0]
    float steerInput = 0.0f;
    /// Hand brake applied. [Default: false]
    bool handBrake = false;
    /// Reverse gear selected; flips the sign of the throttle. Never saved. [Default: false]
    bool reversing = false;
    /// The gear button's picture. [Default: none]
    engine::Handle<engine::Image> reverseImage;
    /// Sprite shown while driving forwards. [Default: ""]
    std::string reverseOffSprite;
    /// Sprite shown while in reverse gear. [Default: ""]
    std::string reverseOnSprite;
    /// The on-screen steering wheel. [Default: none]
    engine::Handle<engine::kit::SteeringWheel> steeringWheel;
    /// Steer from the wheel every frame. [Default: false]
    bool sWheelControl = false;
    /// Panel holding the wheel. [Default: none]
    engine::ObjectRef sWheel;
    /// Panel holding the left and right arrow buttons. [Default: none]
    engine::ObjectRef arrowKeys;
    /// Steer by tilting the phone. [Default: false]
    bool accelInput = false;
    /// The car's horn; taken from this object at start. [Default: none]
    engine::Handle<engine::kit::Horn> hornComponent;
    /// Camera switcher; taken from this object at start. [Default: none]
    engine::Handle<engine::kit::CameraManager> camManager;

    // Touch operations, bound to the level's buttons ----------------------------------------
    void Throttle();         // gas pedal pressed
    void Geri();             // back pedal pressed: moves only in reverse gear, else cuts the throttle
    void ThrottleRelease();  // touch family only
    void Tepu();             // steering from the "Horizontal" axis
    void Steer(bool state);  // right (true) or left (false) button pressed
    void SteerRelease();     // touch family only
    void Brake(bool state);  // hand brake pressed (true) or released (false)
    void ToggleReversing();  // gear button

    void start() override;
    void update() override;

private:
    engine::Routine start_up();
    void apply_saved_control_type();
    void show_gear();
    void read_keyboard();
};

}  // namespace game
