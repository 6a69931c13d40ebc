// The player car's wheeled-vehicle controller: motor, steering and hand-brake inputs become
// wheel torques and steering angles, with a top speed, brake and reverse lights and down force.
//
// Pedal logic: positive motor drives forward; negative motor brakes while the car still rolls
// forward and, once it has (nearly) stopped, drives backwards. Positive motor while rolling
// backwards brakes likewise. With the pedal released the engine holds the car back (engine
// braking, on top of the tyres' rolling resistance), so a coasting car slows to a stop; the
// coast brake adds a deceleration set per unit of mass (firm at town speed, gentle at a crawl),
// so that every car, heavy or light, stops within a car's length or so of where the pedal
// was let go. Below the launch speed the pull at full throttle is held between two
// accelerations, so a short tap moves any car about the same distance; above it the engine's
// own torque takes over.
// The hand brake locks the rear wheels and takes much of their sideways grip, so the car
// slides round in a turn; a stability assist keeps the car from turning faster than its
// steering asks (by a slide allowance), so a straight hand-brake stop never spins on its own.
// Steering lock narrows with speed: full lock when parking, calmer on the straight (unless
// speed-sensitive steering is switched off).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class WheelCollider;
class Rigidbody;
}  // namespace engine

namespace engine::kit {

class VehicleController : public Component {
public:
    /// The wheels: front-left, front-right, rear-left, rear-right (the first two steer); empty
    /// finds the wheel colliders below the car and takes the two foremost as the front.
    std::vector<Handle<WheelCollider>> wheels;
    /// Objects posed from the wheels every frame, same order; optional.
    std::vector<ObjectRef> wheelModels;
    /// Motor torque at full throttle, shared by the driven wheels. [Units: N·m] [Limit: >= 0] [Default: 1500]
    float enginePower = 1500.0f;
    /// Top speed forward. [Units: km/h] [Limit: >= 0] [Default: 120]
    float maxSpeed = 120.0f;
    /// Top speed backwards. [Units: km/h] [Limit: >= 0] [Default: 30]
    float maxReverseSpeed = 30.0f;
    /// Brake torque at full pedal, shared by all wheels. [Units: N·m] [Limit: >= 0] [Default: 5000]
    float brakePower = 5000.0f;
    /// Hand-brake torque on each rear wheel. [Units: N·m] [Limit: >= 0] [Default: 3000]
    float handbrakeTorque = 3000.0f;
    /// Rear sideways grip kept while the hand brake is on, as a fraction. [Limit: 0..1] [Default: 0.35]
    float handbrakeGrip = 0.35f;
    /// Front wheel angle at full lock. [Units: degrees] [Limit: 0..89] [Default: 35]
    float maxSteerAngle = 35.0f;
    /// Share of the full lock left at 100 km/h; full lock up to 20 km/h, linear between.
    /// [Limit: 0..1] [Default: 0.4]
    float highSpeedSteer = 0.4f;
    /// The lock narrows with speed (highSpeedSteer); false keeps the full lock at every speed
    /// (the player's speed-sensitive steering option). [Default: true]
    bool speedSensitiveSteering = true;
    /// Braking torque of the engine with the pedal released, shared by the driven wheels.
    /// [Units: N·m] [Limit: >= 0] [Default: 300]
    float engineBraking = 300.0f;
    /// Coast brake with the pedal released: a deceleration of this much plus coastDrag times
    /// the speed, at most coastMaxDeceleration, through the brakes of all wheels (it holds the
    /// car at rest too). 0 and 0 switch it off. [Units: m/s²] [Limit: >= 0] [Default: 0]
    float coastDeceleration = 0.0f;
    /// Speed-proportional share of the coast brake. [Units: 1/s] [Limit: >= 0] [Default: 0]
    float coastDrag = 0.0f;
    /// Upper bound of the coast brake; 0 leaves it unbounded. [Units: m/s²] [Limit: >= 0] [Default: 0]
    float coastMaxDeceleration = 0.0f;
    /// Full-throttle pull below launchKmh, held at least this strong. [Units: m/s²] [Limit: >= 0] [Default: 0]
    float launchMinAcceleration = 0.0f;
    /// Full-throttle pull below launchKmh, held at most this strong; 0 leaves the engine's.
    /// [Units: m/s²] [Limit: >= 0] [Default: 0]
    float launchMaxAcceleration = 0.0f;
    /// The launch limits hold up to this speed and fade out over as much again.
    /// [Units: km/h] [Limit: >= 0] [Default: 12]
    float launchKmh = 12.0f;
    /// Turn rate allowed beyond the one the steering asks for, as a factor; beyond it the
    /// stability assist takes the extra rotation out. 0 switches the assist off.
    /// [Limit: >= 0] [Default: 1.5]
    float slideAllowance = 1.5f;
    /// Driven wheels: 0 all, 1 front, 2 rear. [Default: 0]
    int driveType = 0;
    /// Down force per unit of speed, along the car's down axis. [Units: N per m/s] [Limit: >= 0] [Default: 50]
    float downforce = 50.0f;
    /// Shown while braking, hidden otherwise (objects, so they work with or without lights).
    std::vector<ObjectRef> brakeLights;
    /// Shown while reversing, hidden otherwise.
    std::vector<ObjectRef> reverseLights;

    // Inputs: stored now, applied at the next physics step. motor and steering -1..1.
    void move(float motor, float steering, bool handbrake);

    void set_engine_power(float v);
    void set_top_speed(float kmh);
    void set_brake_power(float v);
    float engine_power() const { return enginePower; }
    float top_speed() const { return maxSpeed; }
    float brake_power() const { return brakePower; }

    float speed_kmh() const;          // magnitude
    float forward_speed_kmh() const;  // signed along the car's forward axis
    bool is_braking() const { return braking_; }
    bool is_reversing() const { return reversing_; }
    std::vector<ObjectRef>& brake_lights() { return brakeLights; }
    std::vector<ObjectRef>& reverse_lights() { return reverseLights; }
    float motor_input() const { return motor_; }
    float steer_input() const { return steer_; }
    bool handbrake_input() const { return handbrake_; }

    void start() override;
    void fixed_update() override;
    void update() override;

private:
    void find_wheels();
    float steer_lock(float speed_kmh) const;  // degrees at full steering input
    float wheelbase() const;
    float drive_radius() const;  // mean tyre radius, for turning forces into torques
    // Total drive force for `drive` (-1..1) at forward speed `vf`, launch limits applied. [N]
    float drive_force(float drive, float vf, float mass) const;
    void assist_stability(Rigidbody& rb, float forward_speed, float steer_deg);
    Rigidbody* body() const;

    float motor_ = 0.0f;
    float steer_ = 0.0f;
    bool handbrake_ = false;
    bool braking_ = false;
    bool reversing_ = false;
    std::vector<float> base_side_grip_;  // each wheel's own sideways stiffness
    mutable Handle<Rigidbody> body_;
};

}  // namespace engine::kit
