// The car's lamps and the small dashboard controls that drive them: brake-pedal lamps, the
// brake button's glow, a brake/reverse intensity switch, the night-lamp switch, the gear
// indicator, and a button utility that hides the rewarded-advert button.
#pragma once

#include <string>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/material_ref.h"

namespace engine {
class Light;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

using LightList = std::vector<engine::Handle<engine::Light>>;

// On the on-screen brake pedal: its pointer-down and pointer-up light the brake lamps.
class dddenemeee : public engine::Component {
public:
    /// Extra lamp objects shown while the pedal is held. [Default: none]
    engine::ObjectRef lambalar;
    /// Lit while the pedal is held. [Default: none]
    LightList brakeLights;
    /// Kept dark whenever the pedal is used. [Default: none]
    LightList reverseLights;
    /// Brake-lamp glass: its "_Intensity" is 0.1 while held, 0 otherwise. [Default: none]
    engine::MaterialRef lightMaterial;
    /// Reverse-lamp glass (not changed). [Default: none]
    engine::MaterialRef reverseMaterial;

    void OnPointerDown();
    void OnPointerUp();
};

// The brake button's own glow: dim red while pressed, bright red once released.
class frenMaterial : public engine::Component {
public:
    /// The button's material. [Default: none]
    engine::MaterialRef thisMat;

    void onPress();
    void onRelease();
};

class brakeLight : public engine::Component {
public:
    /// Lamps switched by type 0. [Default: none]
    LightList brakeLights;
    /// Lamps switched by any other type. [Default: none]
    LightList reverseLights;
    /// Lamp glass (not changed). [Default: none]
    engine::MaterialRef lightMaterial;
    engine::MaterialRef reverseMaterial;

    // Every brake lamp (type 0) or every reverse lamp (other types) gets intensity `value`.
    void LightIntensity(int type, float value);
};

// The night-lamp switch: the lamp is on while the switch's "off" marker is hidden.
class lambaackapa : public engine::Component {
public:
    /// The night lamp. [Default: none]
    engine::ObjectRef lamba;

    void start() override;
    void AcKapa(engine::SceneObject* target);
};

// A night scene starts with the player's car's lamps on: on the first frame it presses the
// car's own lamp switch once, so the switch's marker and the lamps agree as if the player had.
class NightDriving : public engine::Component {
public:
    /// Path of the lamp switch's button inside the car tagged "Player". [Default: empty]
    std::string lampSwitch;

    void start() override;
};

// The gear indicator: a forward marker and a reverse marker, one shown at a time.
class ilerigeri : public engine::Component {
public:
    /// Forward marker. [Default: none]
    engine::ObjectRef ileri;
    /// Reverse marker. [Default: none]
    engine::ObjectRef geri;

    void start() override;
    void ilerib(engine::SceneObject* target);
    void gerib(engine::SceneObject* target);
};

class pasifTus : public engine::Component {
public:
    /// The rewarded-advert button. [Default: none]
    engine::ObjectRef reklamReward;

    void Pasif();
    void ToggleObject(engine::SceneObject* target);
};

void register_vehicle_light_types(engine::TypeRegistry& reg);

}  // namespace game
