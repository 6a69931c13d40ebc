// Scene-dependent camera set-up: the garage camera that glides between viewpoints, and the two
// switches that hide a car model's own driving cameras and controls in the garage.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// On a car model: `cameraParent` (its driving cameras and controls) is hidden in the garage.
class GarageSettings : public engine::Component {
public:
    /// Scenes whose names contain this are the garage. [Default: "Garage"]
    std::string garageSceneName = "Garage";
    /// Hidden in the garage, shown elsewhere. [Default: none]
    engine::ObjectRef cameraParent;

    void awake() override;
};

// Hides its own object in the garage.
class MenuCamera : public engine::Component {
public:
    void awake() override;
};

class GarageCamera : public engine::Component {
public:
    /// Looked at every frame. [Default: none]
    engine::ObjectRef target;
    /// Where the camera is gliding to; points[0] at start. [Default: none]
    engine::ObjectRef currentTarget;
    /// Share of the way covered per second. [Units: 1/s] [Limit: >= 0] [Default: 2]
    float smoothTime = 2.0f;
    /// The viewpoints SwitchTarget chooses from. [Default: empty]
    std::vector<engine::ObjectRef> points;

    void start() override;
    void update() override;
    void SwitchTarget(int id);
};

void register_garage_cameras(engine::TypeRegistry& reg);

}  // namespace game
