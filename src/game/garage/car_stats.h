// The garage's card for the car on display: its name and three bars, top speed, acceleration
// and braking, as the car would drive with the upgrades bought for it.
//
// The bars read the car itself (its vehicle controller and mass, and the upgrade tables of its
// UpgradeLoader at the saved levels), so a car's card can never disagree with how it drives;
// only the names and the values of a full bar are scene data. The card follows the selector:
// a new car on display, or an upgrade bought, shows on the next check (every tenth frame).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class VehicleSelect;

// How one car drives: km/h, and engine and brake power per kilogram.
struct CarRatings {
    float top_speed = 0.0f;
    float acceleration = 0.0f;
    float braking = 0.0f;
};

// A bar's fill: `value` over `full`, kept to 0.05..1 so even the slowest car shows a sliver.
float rating_fill(float value, float full);

class CarStats : public engine::Component {
public:
    /// Car names by car index, as the selector's `vehicles` are listed. [Default: empty]
    std::vector<std::string> names;
    /// The selector whose car is on display; the scene's first one when not set. [Default: none]
    engine::Handle<VehicleSelect> select;
    /// Label for the car's name. [Default: none]
    engine::Handle<engine::Text> nameText;
    /// Bars filled by the three ratings. [Default: none]
    engine::Handle<engine::Image> speedBar;
    engine::Handle<engine::Image> accelerationBar;
    engine::Handle<engine::Image> brakingBar;
    /// Top speed of a full bar. [Units: km/h] [Limit: > 0] [Default: 140]
    float fullSpeed = 140.0f;
    /// Engine power per kilogram of a full bar. [Units: N·m/kg] [Limit: > 0] [Default: 4.2]
    float fullAcceleration = 4.2f;
    /// Brake power per kilogram of a full bar. [Units: N·m/kg] [Limit: > 0] [Default: 11]
    float fullBraking = 11.0f;

    void start() override;
    void update() override;
    // Shows the car on display now.
    void Refresh();

    // The ratings of the car on display; zeros when there is none.
    CarRatings ratings() const;
};

void register_car_stats(engine::TypeRegistry& reg);

}  // namespace game
