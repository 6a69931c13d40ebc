// Trailers: the trailer body, the coupling trigger on its drawbar and the camera zone around
// its parking place.
//
// Coupling is one-way. The car backs its hitch (a collider named "Connect_Trigger") into the
// coupling trigger: the trailer is jointed to the car and re-parented under it, and its own
// rear lamps take over the car's brake, reverse and indicator lights. The car then drives
// those lamps through handles, so a trailer destroyed later just leaves them empty.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
class Light;
class Rigidbody;
class TypeRegistry;
class WheelCollider;
namespace kit {
class CameraManager;
}
}  // namespace engine

namespace game {

class Trailer : public engine::Component {
public:
    /// The trailer's wheels. [Default: none]
    std::vector<engine::Handle<engine::WheelCollider>> Wheel_Colliders;
    /// Wheel meshes posed from the wheels, same order. [Default: none]
    std::vector<engine::ObjectRef> Wheel_Transforms;
    /// The trailer's own body, found at start. [State]
    engine::Handle<engine::Rigidbody> rigid;
    /// Centre of mass of the wheels' body, in its local space. [Units: m] [Default: (0, 0, 0)]
    glm::vec3 centerOfMass{0.0f};
    /// Coupled and rolling: the wheels get a small motor torque. [Default: false]
    bool isActive = false;

    void start() override;
    void update() override;

    void SetActive(bool state);
};

class TrailerConnection : public engine::Component {
public:
    /// The trailer's root: carries its ConfigurableJoint and its Trailer. [Default: none]
    engine::ObjectRef cJoint;
    /// Played on coupling; none takes the audio source on this object. [Default: none]
    engine::Handle<engine::AudioSource> connectionSound;
    /// The car's body, found by the tag "Player" at start. [State]
    engine::Handle<engine::Rigidbody> player;
    /// The trailer's two brake, reverse and indicator lamps (left, right). [Default: none]
    std::vector<engine::Handle<engine::Light>> brakeLights;
    std::vector<engine::Handle<engine::Light>> reverseLights;
    std::vector<engine::Handle<engine::Light>> flashLights;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

class TrailerCamera : public engine::Component {
public:
    /// The scene's camera manager, found at start. [State]
    engine::Handle<engine::kit::CameraManager> manager;
    /// Camera shown while the car is inside the zone. [Limit: >= 0] [Default: 0]
    int32_t cameraIndex = 0;
    /// Arrow pointing at the zone; removed once the car has arrived. [Default: none]
    engine::ObjectRef helpArrow;
    /// Checkpoints hidden until the car first arrives. [Default: none]
    engine::ObjectRef checkPoints;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    // The car's body has several colliders; the car is inside while any of them is.
    int player_colliders_inside_ = 0;
};

void register_trailer_types(engine::TypeRegistry& reg);

}  // namespace game
