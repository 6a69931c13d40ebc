// The computer car's wheel drive: turns throttle, steering and brake commands into wheel
// torques, front-wheel steering angles, a speed cap and down force. VehicleController is a
// keyboard driver for trying a WheelDrive car by hand.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
class WheelCollider;
class Rigidbody;
}  // namespace engine

namespace TrafficSimulation {

enum class DriveType : int { RearWheelDrive = 0, FrontWheelDrive = 1, AllWheelDrive = 2 };
enum class UnitType : int { KMH = 0, MPH = 1 };

class WheelDrive : public engine::Component {
public:
    /// Down-force factor per unit of speed. [Units: N·s/m] [Default: 100]
    float downForce = 100.0f;
    /// Front-wheel steering angle at full lock. [Units: deg] [Default: 30]
    float maxAngle = 30.0f;
    /// Rate at which the applied steering follows the commanded one. [Units: 1/s] [Default: 5]
    float steeringLerp = 5.0f;
    /// Speed cap while cornering, in the car's unit. [Default: 20]
    float steeringSpeedMax = 20.0f;
    /// Motor torque per driven wheel at full throttle. [Units: N·m] [Default: 300]
    float maxTorque = 300.0f;
    /// Rear-wheel brake torque while braking. [Units: N·m] [Default: 30000]
    float brakeTorque = 30000.0f;
    /// Unit of maxSpeed, minSpeed and steeringSpeedMax. [Default: KMH]
    UnitType unitType = UnitType::KMH;
    /// Lowest cap that braking for an obstacle may set, in the car's unit. [Default: 5]
    float minSpeed = 5.0f;
    /// Current speed cap, in the car's unit; the driver lowers it for one frame at a time. [Default: 50]
    float maxSpeed = 50.0f;
    /// Templates of the wheel models put on left and right wheels when enabled. [Default: "" none]
    std::string leftWheelShape;
    std::string rightWheelShape;
    /// Whether each wheel's first child follows the physical wheel. [Default: true]
    bool animateWheels = true;
    /// Which wheels receive motor torque. [Default: RearWheelDrive]
    DriveType driveType = DriveType::RearWheelDrive;
    /// Every wheel collider below the car, found when enabled.
    std::vector<engine::Handle<engine::WheelCollider>> wheels;
    /// The smoothed steering actually applied, -1 .. 1.
    float currentSteering = 0.0f;

    void on_enable() override;
    void Move(float _acceleration, float _steering, float _brake);
    // Metres per second to the car's unit: 3.6 for KMH, 2.237 for anything else.
    float unit_factor() const { return unitType == UnitType::KMH ? 3.6f : 2.237f; }
    float GetSpeedMS(float _s) const { return _s / unit_factor(); }
    float GetSpeedUnit(float _s) const { return unit_factor() * _s; }

private:
    bool shapes_made_ = false;  // wheel models are made on the first enabling only
};

class VehicleController : public engine::Component {
public:
    engine::Handle<WheelDrive> wheelDrive;

    void awake() override;
    void update() override;
};

void register_wheel_drive(engine::TypeRegistry& reg);

}  // namespace TrafficSimulation
