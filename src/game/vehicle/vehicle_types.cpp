/*
 * Adds the vehicle components to the type registry, so that their fields and methods can be
 * reached by name. `register_vehicle_types` is the one entry point: it spells out `InputSystem`
 * and `ControllSelection` itself and passes the same registry to a helper for each remaining
 * group, declared in that group's own header. The control family is the one field here with its
 * own decoder and encoder, because it is read in two forms, a name or a number, and written back
 * in one.
 */
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/kit/camera_manager.h"
#include "engine/kit/horn.h"
#include "engine/kit/steering_wheel.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/vehicle/anti_roll.h"
#include "game/vehicle/autopilot.h"
#include "game/vehicle/controll_selection.h"
#include "game/vehicle/flash_light.h"
#include "game/vehicle/gears_option.h"
#include "game/vehicle/input_system.h"
#include "game/vehicle/parking_guide.h"
#include "game/vehicle/play_options.h"
#include "game/vehicle/signal_zone.h"
#include "game/vehicle/skid_marks.h"
#include "game/vehicle/steering_wheel_drag.h"
#include "game/vehicle/trailer.h"
#include "game/vehicle/trailer_assist.h"
#include "game/vehicle/vehicle_lights.h"
#include "game/vehicle/walking.h"

namespace game {

namespace {
// Scenes name the control family ("Keyboard", "Mobile") or give its saved number (0, 1).
bool decode_input_type(InputSystem& s, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
    // Matching is exact, so "mobile" in lower case is an error. The comma in each return stores
    // the family first and then yields true; an unknown name leaves `controllType` as it was.
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Keyboard") return s.controllType = InputType::Keyboard, true;
        if (name == "Mobile") return s.controllType = InputType::Mobile, true;
        err = "unknown control family '" + name + "' (expected \"Keyboard\" or \"Mobile\")";
        return false;
    }
    if (j.is_number_integer()) {
        // Read as 64 bits before the range test, so 4294967296 is refused rather than cut down to
        // 0. The cast relies on the values of `InputType` staying equal to the saved numbers.
        const auto v = j.get<int64_t>();
        if (v == 0 || v == 1) {
            s.controllType = static_cast<InputType>(v);
            return true;
        }
    }
    // Reached by integers such as 2 and by values of other kinds: 1.0 is a float to the JSON
    // library, so it is refused too, as are true and null.
    err = "expected \"Keyboard\", \"Mobile\", 0 or 1";
    return false;
}
}  // namespace

void register_vehicle_types(engine::TypeRegistry& reg) {
    register_play_options(reg);
    register_gears_option(reg);
    reg.add<InputSystem>("InputSystem")
        .field_custom("controllType", "InputType", decode_input_type,
                      [](const InputSystem& s) {
                          // Writes the name whichever form was read: a scene that gave 1 is
                          // written back as "Mobile", which the decoder accepts.
                          return nlohmann::json(s.controllType == InputType::Mobile ? "Mobile" : "Keyboard");
                      })
        .field("controller", &InputSystem::controller)
        .field("autoSwitch", &InputSystem::autoSwitch)
        .field("motorInput", &InputSystem::motorInput)
        .field("steerInput", &InputSystem::steerInput)
        .field("handBrake", &InputSystem::handBrake)
        .field("reversing", &InputSystem::reversing)
        .field("reverseImage", &InputSystem::reverseImage)
        .field("reverseOffSprite", &InputSystem::reverseOffSprite)
        .field("reverseOnSprite", &InputSystem::reverseOnSprite)
        .field("steeringWheel", &InputSystem::steeringWheel)
        .field("sWheelControl", &InputSystem::sWheelControl)
        .field("sWheel", &InputSystem::sWheel)
        .field("arrowKeys", &InputSystem::arrowKeys)
        .field("accelInput", &InputSystem::accelInput)
        .field("hornComponent", &InputSystem::hornComponent)
        .field("camManager", &InputSystem::camManager)
        .field("gearLabels", &InputSystem::gearLabels)
        .field("touchControls", &InputSystem::touchControls)
        .field("reverseHint", &InputSystem::reverseHint)
        .field("reverseHowTo", &InputSystem::reverseHowTo)
        .op("Throttle", &InputSystem::Throttle)
        .op("Geri", &InputSystem::Geri)
        .op("ThrottleRelease", &InputSystem::ThrottleRelease)
        .op("Tepu", &InputSystem::Tepu)
        .op("Steer", &InputSystem::Steer)
        .op("SteerRelease", &InputSystem::SteerRelease)
        .op("Brake", &InputSystem::Brake)
        .op("ToggleReversing", &InputSystem::ToggleReversing);

    reg.add<ControllSelection>("ControllSelection")
        .op("SelectControl", &ControllSelection::SelectControl)
        .op("SetFalse", &ControllSelection::SetFalse);

    register_steering_wheel_drag(reg);
    register_flash_light(reg);
    register_trailer_types(reg);
    register_trailer_assist(reg);
    register_parking_guide(reg);
    register_skid_types(reg);
    register_vehicle_light_types(reg);
    register_signal_types(reg);
    register_anti_roll(reg);
    register_autopilot(reg);
    register_walking_types(reg);
}

}  // namespace game
