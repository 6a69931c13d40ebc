// The player's controls turned into the three inputs of the car's vehicle controller: motor,
// steering and hand brake. One component serves both control families at once:
//   - keyboard: the "Horizontal" and "Vertical" axes and the R (reverse gear), H (horn),
//     Space (hand brake) and C (next camera) keys, recomputed every frame; a game controller
//     drives through the same axes (left stick) and reverses with the "Reverse" button;
//   - touch: on-screen pedals and buttons call the public operations below and their values
//     persist between frames; steering comes from the on-screen wheel, the arrow buttons or
//     tilt, as chosen by the saved "ControlType".
// Nothing reaches the car until the end of the first frame, when the controller is looked up.
//
// Which family drives is the player's "Controls" setting: automatic (the default) follows
// whatever the player touched last, so the mouse on the on-screen pedals and the keys both
// drive on a desktop; keyboard keeps the keyboard family and hides the on-screen driving
// controls (a drawn control never does nothing); on-screen keeps the touch family.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Engine;
class Image;
class Text;
namespace kit {
class VehicleController;
class Horn;
class CameraManager;
class SteeringWheel;
}  // namespace kit
}  // namespace engine

namespace game {

class TrailerAssist;

enum class InputType : int32_t { Keyboard = 0, Mobile = 1 };

// The saved control choice, under "ControlType". The values are saved data: keep them.
enum class ControlChoice : int32_t { SteeringWheel = 0, ArrowButtons = 1, Tilt = 3 };
inline constexpr const char* kControlTypeKey = "ControlType";

// The player's choice of control family, under "Controls". The values are saved data.
enum class ControlFamily : int32_t { Automatic = 0, Keyboard = 1, OnScreen = 2 };
inline constexpr const char* kControlsKey = "Controls";
inline constexpr int32_t kControlFamilyCount = 3;
// "Controls: automatic" ...: the setting as the player reads it.
std::string control_family_label(ControlFamily family);
// The saved family; a missing or unknown value reads as automatic.
ControlFamily saved_control_family(engine::Engine& e);

// The player's choice of gears, under "Gears". The values are saved data.
//   R toggle (the default): W drives in the gear shown, S or Down brakes and never reverses; R
//     and the gear button change gear.
//   automatic: S or Down (the back pedal) brakes while the car rolls forwards and, held once it
//     stands, selects reverse and backs up; W or Up (the gas pedal) the same the other way. R
//     and the gear button still change gear.
enum class GearChoice : int32_t { RToggle = 0, Automatic = 1 };
inline constexpr const char* kGearsKey = "Gears";
inline constexpr int32_t kGearChoiceCount = 2;
// "Gears: R toggle", "Gears: automatic".
std::string gear_choice_label(GearChoice gears);
// The saved choice; a missing or unknown value reads as the R toggle.
GearChoice saved_gear_choice(engine::Engine& e);
// Shown when the player holds the brake at a standstill in forward gear with the R toggle.
inline constexpr const char* kReverseHint = "Press R for reverse (or choose automatic gears)";
// On the first frame of a level that needs reverse, how to get it with the gears and controls
// in use; shown for kReverseHowToSeconds or until the gear first changes.
std::string reverse_how_to(GearChoice gears, ControlFamily family);
inline constexpr float kReverseHowToSeconds = 8.0f;
// How long the brake is held at a standstill before that hint shows. [s]
inline constexpr float kReverseHintAfter = 1.0f;
// With automatic gears, how long the car stands with the pedal held against its gear before
// the gear changes (a brake held to stop in a bay does not back out of it at once). [s]
inline constexpr float kAutoGearHold = 0.3f;
// Below this speed the car counts as standing for the gears and the hint. [km/h]
inline constexpr float kStandingKmh = 1.0f;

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
    /// The car's trailer-reversing assist, found with the controller. [State]
    engine::Handle<TrailerAssist> trailerAssist;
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
    /// Labels that show the gear ("D" or "R"): the gear button's and the HUD's. [Default: none]
    std::vector<engine::Handle<engine::Text>> gearLabels;
    /// On-screen driving controls hidden when the player drives by keyboard only (pedals,
    /// hand brake; the wheel and arrow panels are hidden as well). [Default: none]
    std::vector<engine::ObjectRef> touchControls;
    /// The label that tells how to reverse when the brake is held at a standstill; its object
    /// is shown while the hint stands. [Default: none]
    engine::Handle<engine::Text> reverseHint;
    /// The label that tells, at the start of a level that needs reverse, how to select it; its
    /// object is shown while it stands. [Default: none]
    engine::Handle<engine::Text> reverseHowTo;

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

    // Applies a "Controls" choice at once (the setting in the pause menu).
    void set_control_family(ControlFamily family);
    ControlFamily control_family() const { return family_; }
    // Applies a "Gears" choice at once.
    void set_gears(GearChoice gears);
    GearChoice gears() const { return gears_; }
    bool reverse_hint_shown() const;
    bool reverse_how_to_shown() const { return how_to_left_ > 0.0f; }

private:
    void touched();  // an on-screen control was used
    bool keyboard_in_use() const;
    engine::Routine start_up();
    void apply_saved_control_type();
    void show_gear();
    void read_keyboard(engine::kit::VehicleController& car);
    // Automatic gears: the pedal towards the gear drives, the other brakes and, once the car
    // has stood for a moment, changes gear.
    void drive_automatic(engine::kit::VehicleController& car, bool ahead, bool back);
    // The R toggle's hint: `braking_at_rest` this frame (back pedal or S at a standstill).
    void update_reverse_hint(bool braking_at_rest);
    void show_reverse_how_to();
    void update_reverse_how_to();

    ControlFamily family_ = ControlFamily::Automatic;
    GearChoice gears_ = GearChoice::RToggle;
    bool gas_held_ = false;        // on-screen gas pedal down (automatic gears)
    bool back_held_ = false;       // on-screen back pedal down
    float against_for_ = 0.0f;     // s standing with the pedal held against the gear
    float braked_at_rest_ = 0.0f;  // s of brake held at a standstill in forward gear
    float hint_left_ = 0.0f;       // s the hint stays after its cause ends
    float how_to_left_ = 0.0f;     // s the how-to-reverse label stays
    bool how_to_gear_ = false;     // the gear when it was shown
};

}  // namespace game
