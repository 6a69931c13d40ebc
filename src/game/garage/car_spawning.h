// The chosen car in driving scenes: the spawners create the model saved under "CarID" at their
// own pose, and the upgrade loader on the model gives its controller the bought engine power,
// top speed and brake power.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
namespace kit {
class VehicleController;
}
}  // namespace engine

namespace game {

// Spawns the chosen car at creation unless a car (an object tagged "Player") is already there,
// so one loader per level start can sit in every level of a scene.
class VehicleLoader : public engine::Component {
public:
    /// Car models by car index: template names. [Default: empty]
    std::vector<std::string> Vehicle;
    /// Objects of the level that ride on the spawned car (a camera rig), placed under it with
    /// their own position and rotation taken as relative to the car. [Default: empty]
    std::vector<engine::ObjectRef> carry;

    void awake() override;
};

// Spawns the chosen car at creation, always.
class CarLoader : public engine::Component {
public:
    /// Car models by car index: template names. [Default: empty]
    std::vector<std::string> Car;

    void awake() override;
};

class UpgradeLoader : public engine::Component {
public:
    /// Engine power by engine level. [Units: N·m] [Default: empty]
    std::vector<float> enginePower;
    /// Top speed by speed level. [Units: km/h] [Default: empty]
    std::vector<float> maxSpeed;
    /// Brake power by brake level. [Units: N·m] [Default: empty]
    std::vector<float> brakeUpgrade;
    /// The car's controller; the one on this object when not set. [Default: none]
    engine::Handle<engine::kit::VehicleController> car;

    void awake() override;
};

// Spawns model `CarID` of `models` at `at`'s pose; nullptr (logged) when there is none.
engine::SceneObject* spawn_chosen_car(engine::Component& at, const std::vector<std::string>& models,
                                      std::string_view who);

// Scenes that show a car without driving it: their names contain "Garage" or "Menu".
bool is_showroom_scene(std::string_view scene_name);

void register_car_spawning(engine::TypeRegistry& reg);

}  // namespace game
