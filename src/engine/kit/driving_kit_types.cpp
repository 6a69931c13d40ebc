/*
 * Enters the driving components in the type registry under text names, so that code holding only a
 * name can reach their fields and methods. Each type is one chained expression: a field pairs a
 * name with a member pointer, and an op does the same with a method. Limits and units are declared
 * beside the fields, while the behaviour itself stays in the component classes.
 */
#include "engine/kit/driving_kit_types.h"

#include "engine/audio/audio_source.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/kit/camera_manager.h"
#include "engine/kit/engine_sound.h"
#include "engine/kit/horn.h"
#include "engine/kit/pause_menu.h"
#include "engine/kit/steering_wheel.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/wheel_collider.h"

namespace engine::kit {

// Takes the registry by reference and adds to it, keeping no state of its own. The compiler checks
// the member pointers but not the strings, so renaming a member breaks the build here, while
// changing a string goes unnoticed and cuts off whatever still uses the old name.
void register_driving_kit_types(TypeRegistry& reg) {
    // A limit or unit belongs to the field named just before it, so a new field must go after the
    // whole group: put between enginePower and its at_least(0), it would take over both the limit
    // and the N·m. Speeds are declared in km/h but decelerations in m/s², so comparing them needs
    // the factor 3.6: 36 km/h is 10 m/s.
    reg.add<VehicleController>("VehicleController")
        .field("wheels", &VehicleController::wheels)
        .field("wheelModels", &VehicleController::wheelModels)
        .field("enginePower", &VehicleController::enginePower)
        .at_least(0)
        .unit("N·m")
        .field("maxSpeed", &VehicleController::maxSpeed)
        .at_least(0)
        .unit("km/h")
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .at_least(0)
        .unit("km/h")
        .field("brakePower", &VehicleController::brakePower)
        .at_least(0)
        .unit("N·m")
        .field("handbrakeTorque", &VehicleController::handbrakeTorque)
        .at_least(0)
        .unit("N·m")
        .field("handbrakeGrip", &VehicleController::handbrakeGrip)
        .range(0, 1)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .range(0, 89)
        .unit("deg")
        .field("highSpeedSteer", &VehicleController::highSpeedSteer)
        .field("speedSensitiveSteering", &VehicleController::speedSensitiveSteering)
        .range(0, 1)
        .field("engineBraking", &VehicleController::engineBraking)
        .at_least(0)
        .unit("N·m")
        .field("coastDeceleration", &VehicleController::coastDeceleration)
        .at_least(0)
        .unit("m/s²")
        .field("coastDrag", &VehicleController::coastDrag)
        .at_least(0)
        .unit("1/s")
        .field("coastMaxDeceleration", &VehicleController::coastMaxDeceleration)
        .at_least(0)
        .unit("m/s²")
        .field("launchMinAcceleration", &VehicleController::launchMinAcceleration)
        .at_least(0)
        .unit("m/s²")
        .field("launchMaxAcceleration", &VehicleController::launchMaxAcceleration)
        .at_least(0)
        .unit("m/s²")
        .field("launchKmh", &VehicleController::launchKmh)
        .at_least(0)
        .unit("km/h")
        .field("slideAllowance", &VehicleController::slideAllowance)
        .at_least(0)
        .field("driveType", &VehicleController::driveType)
        .range(0, 2)
        .field("downforce", &VehicleController::downforce)
        .at_least(0)
        .unit("N per m/s")
        .field("brakeLights", &VehicleController::brakeLights)
        .field("reverseLights", &VehicleController::reverseLights)
        .op("set_engine_power", &VehicleController::set_engine_power)
        .op("set_top_speed", &VehicleController::set_top_speed)
        .op("set_brake_power", &VehicleController::set_brake_power);

    // Only fields are registered here, no ops, so by name this component can be configured but not
    // called.
    reg.add<EngineSound>("EngineSound")
        .field("controller", &EngineSound::controller)
        .field("volume", &EngineSound::volume)
        .field("idleRpm", &EngineSound::idleRpm)
        .field("maxRpm", &EngineSound::maxRpm)
        .field("cylinders", &EngineSound::cylinders);

    // Sounding the horn is a pair of ops, so a caller can bind press and release separately.
    reg.add<Horn>("Horn")
        .field("hornSource", &Horn::hornSource)
        .field("volume", &Horn::volume)
        .range(0, 1)
        .op("horn_on", &Horn::horn_on)
        .op("horn_off", &Horn::horn_off);

    // index_into ties currentIndex to the cameras list instead of a fixed range, so the bound
    // follows the list: with three cameras the valid values are 0 to 2. Its argument is the
    // registered name of that field, and the two strings must stay the same.
    reg.add<CameraManager>("CameraManager")
        .field("cameras", &CameraManager::cameras)
        .field("allowSwitching", &CameraManager::allowSwitching)
        .field("currentIndex", &CameraManager::currentIndex)
        .index_into("cameras")
        .op("activate", &CameraManager::activate)
        .op("next_camera", &CameraManager::next_camera)
        .op("set_allow_switching", &CameraManager::set_allow_switching);

    // Both values are magnitudes, hence the lower limit of zero.
    reg.add<SteeringWheel>("SteeringWheel")
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .at_least(0)
        .unit("deg")
        .field("releaseSpeed", &SteeringWheel::releaseSpeed)
        .at_least(0)
        .unit("deg/s")
        .op("pointer_up", &SteeringWheel::pointer_up);

    // The three ops take their names from the methods, so a button can be given open, resume or
    // toggle by name.
    reg.add<PauseMenu>("PauseMenu")
        .field("menu", &PauseMenu::menu)
        .field("hideWhileOpen", &PauseMenu::hideWhileOpen)
        .field("keyboardToggle", &PauseMenu::keyboardToggle)
        .field("pauseOnFocusLoss", &PauseMenu::pauseOnFocusLoss)
        .field("blockedBy", &PauseMenu::blockedBy)
        .op("open", &PauseMenu::open)
        .op("resume", &PauseMenu::resume)
        .op("toggle", &PauseMenu::toggle);
}

}  // namespace engine::kit
