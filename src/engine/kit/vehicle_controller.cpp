/*
 * Turns pedal, steering and handbrake input into wheel torques, steering angles and grip, and
 * keeps the car's speed and turn rate within limits. move() only stores the input; fixed_update()
 * applies it in each physics step, and update() copies the resulting wheel poses and light states
 * to the visible objects. The order of the wheel list carries meaning: the first two entries are
 * the front axle. start() must record the wheels' normal grip before a step scales it, so
 * fixed_update() calls it whenever the list size no longer matches.
 */
#include "engine/kit/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine::kit {
namespace {

// Below this speed (m/s) the car counts as stopped: the brake pedal turns into reverse.
constexpr float kStoppedSpeed = 0.5f;
constexpr float kKmh = 3.6f;
// Steering keeps its full lock up to the first speed and narrows to highSpeedSteer at the
// second. [km/h]
constexpr float kFullLockKmh = 20.0f;
constexpr float kCalmLockKmh = 100.0f;
// A car whose wheels cannot be measured turns as if its axles were this far apart. [m]
constexpr float kDefaultWheelbase = 2.7f;
// Tyre radius assumed for a car without wheels. [m]
constexpr float kDefaultRadius = 0.35f;
// Turn rate the stability assist always leaves alone. [rad/s]
constexpr float kYawMargin = 0.15f;

// std::clamp would let NaN through, and from there it would reach the wheel torques; non-finite
// input counts as released.
float finite_clamp(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

}  // namespace

// The values hold until the next call, so one call can serve several physics steps.
void VehicleController::move(float motor, float steering, bool handbrake) {
    motor_ = finite_clamp(motor, -1.0f, 1.0f);
    steer_ = finite_clamp(steering, -1.0f, 1.0f);
    handbrake_ = handbrake;
}

// Here and in the two setters below, a negative value becomes 0 and a non-finite one keeps the old
// setting.
void VehicleController::set_engine_power(float v) {
    enginePower = std::isfinite(v) ? std::max(0.0f, v) : enginePower;
}
void VehicleController::set_top_speed(float kmh) {
    maxSpeed = std::isfinite(kmh) ? std::max(0.0f, kmh) : maxSpeed;
}
void VehicleController::set_brake_power(float v) {
    brakePower = std::isfinite(v) ? std::max(0.0f, v) : brakePower;
}

Rigidbody* VehicleController::body() const {
    if (!body_) body_ = Handle<Rigidbody>(object().get_component_in_parent<Rigidbody>());
    return body_.get();
}

float VehicleController::speed_kmh() const {
    Rigidbody* rb = body();
    return rb ? glm::length(rb->velocity()) * kKmh : 0.0f;
}

// Signed: negative while rolling backwards, and near zero in a pure sideways slide, where
// speed_kmh() still reports the full speed.
float VehicleController::forward_speed_kmh() const {
    Rigidbody* rb = body();
    return rb ? glm::dot(rb->velocity(), transform().forward()) * kKmh : 0.0f;
}

// is_front and wheelbase() rely on this order: indices 0 and 1 are the front axle, and index 2 is
// the first wheel behind it.
void VehicleController::find_wheels() {
    std::vector<WheelCollider*> found;
    object().get_components_in_children<WheelCollider>(found, true);
    // Foremost first; left before right on the same axle.
    const glm::mat4 to_local = transform().world_to_local();
    auto local = [&](WheelCollider* w) { return glm::vec3(to_local * glm::vec4(w->transform().position(), 1.0f)); };
    std::stable_sort(found.begin(), found.end(), [&](WheelCollider* a, WheelCollider* b) {
        const glm::vec3 la = local(a), lb = local(b);
        // Wheels within 1 mm along the car count as one axle, so tiny placement differences do not
        // override left before right.
        if (std::abs(la.z - lb.z) > 1e-3f) return la.z > lb.z;
        return la.x < lb.x;
    });
    wheels.clear();
    for (WheelCollider* w : found) wheels.emplace_back(w);
}

void VehicleController::start() {
    if (wheels.empty()) find_wheels();
    base_side_grip_.clear();
    // An empty entry still gets a value, which keeps the grip indices in line with the wheels.
    for (const auto& h : wheels) base_side_grip_.push_back(h ? h->sidewaysStiffness : 1.0f);
}

void VehicleController::fixed_update() {
    Rigidbody* rb = body();
    if (!rb) return;
    if (base_side_grip_.size() != wheels.size()) start();
    const glm::vec3 fwd = transform().forward();
    const glm::vec3 v = rb->velocity();
    const float vf = glm::dot(v, fwd);
    const float speed = glm::length(v);

    float drive = 0.0f, brake = 0.0f;
    reversing_ = false;
    if (motor_ > 0.0f) {
        // A pedal pressed against the motion brakes first: forward pedal at -3 m/s brakes, at -0.3
        // m/s it already drives.
        if (vf < -kStoppedSpeed) {
            brake = motor_;
        } else {
            drive = motor_;
        }
    } else if (motor_ < 0.0f) {
        if (vf > kStoppedSpeed) {
            brake = -motor_;
        } else {
            drive = motor_;
            reversing_ = true;
        }
    }
    braking_ = brake > 0.0f || handbrake_;
    const float top = (drive < 0.0f ? maxReverseSpeed : maxSpeed) / kKmh;
    // Drive is cut only when it pushes further in the direction of travel, so the opposite pedal
    // still works above the limit.
    if (drive != 0.0f && std::abs(vf) >= top && (drive > 0.0f) == (vf > 0.0f)) drive = 0.0f;

    const size_t n = wheels.size();
    const auto is_front = [](size_t i) { return i < 2; };
    size_t driven = 0;
    for (size_t i = 0; i < n; ++i) {
        // Drive type 0 powers all wheels, 1 the front pair, any other value the rear ones.
        if (driveType == 0 || (driveType == 1) == is_front(i)) ++driven;
    }
    const float radius = drive_radius();
    // Force times radius gives torque, shared equally by the driven wheels.
    const float wheel_drive = driven ? drive_force(drive, vf, rb->mass) * radius / static_cast<float>(driven) : 0.0f;
    float wheel_brake = n ? brakePower * brake / static_cast<float>(n) : 0.0f;
    // Pedal released: the engine drags the driven wheels (it never pushes the car backwards:
    // a wheel brake stops at standstill), and the coast brake slows all of them.
    const float coast = motor_ == 0.0f && driven ? std::max(0.0f, engineBraking) / static_cast<float>(driven) : 0.0f;
    if (motor_ == 0.0f && n) {
        // The deceleration grows with speed up to the optional cap, then becomes a torque per
        // wheel: 1 m/s² on 1200 kg with 0.35 m wheels is 1200 * 0.35 / 4 = 105 on each of four.
        float decel = std::max(0.0f, coastDeceleration) + std::max(0.0f, coastDrag) * std::abs(vf);
        if (coastMaxDeceleration > 0.0f) decel = std::min(decel, coastMaxDeceleration);
        wheel_brake = std::max(wheel_brake, decel * std::max(rb->mass, 0.0f) * radius / static_cast<float>(n));
    }
    const float steer_deg = steer_ * steer_lock(speed * kKmh);
    for (size_t i = 0; i < n; ++i) {
        WheelCollider* w = wheels[i].get();
        if (!w) continue;
        const bool front = is_front(i);
        const bool powered = driveType == 0 || (driveType == 1) == front;
        w->steer_angle = front ? steer_deg : 0.0f;
        w->motor_torque = powered ? wheel_drive : 0.0f;
        // The stronger of the two brakes applies; they do not add up.
        w->brake_torque = std::max(wheel_brake, powered ? coast : 0.0f);
        // Grip is worked out from the recorded value in each step; scaling the wheel's current
        // value would shrink it further with every step under the handbrake.
        const float grip = base_side_grip_[i];
        if (!front && handbrake_) {
            w->brake_torque = std::max(w->brake_torque, handbrakeTorque);
            w->sidewaysStiffness = grip * std::clamp(handbrakeGrip, 0.0f, 1.0f);
        } else {
            w->sidewaysStiffness = grip;
        }
    }
    assist_stability(*rb, vf, steer_deg);

    // The top speed is a hard limit (downhill too), like a governed engine.
    const float limit = maxSpeed / kKmh;
    // Scales the whole velocity, so the direction stays: 50 m/s against a limit of 40 is
    // multiplied by 0.8.
    if (speed > limit && speed > 0.0f) rb->set_velocity(v * (limit / speed));
    if (downforce > 0.0f && speed > 0.0f) rb->add_force(-transform().up() * (downforce * std::min(speed, limit)));
}

float VehicleController::drive_radius() const {
    float sum = 0.0f;
    int count = 0;
    for (const auto& h : wheels) {
        if (const WheelCollider* w = h.get()) {
            // The floor keeps the mean above zero, as drive_force() divides by it.
            sum += std::max(w->radius, 0.01f);
            ++count;
        }
    }
    return count ? sum / static_cast<float>(count) : kDefaultRadius;
}

// Works with magnitudes and puts the sign of the pedal back at the end, so reverse gets the same
// launch limits as forward.
float VehicleController::drive_force(float drive, float vf, float mass) const {
    const float engine = enginePower * std::abs(drive) / drive_radius();
    const float lo = std::max(0.0f, launchMinAcceleration) * mass * std::abs(drive);
    // Never below lo, which std::clamp requires; without a maximum, the huge value means no cap.
    const float hi =
        launchMaxAcceleration > 0.0f ? std::max(lo, launchMaxAcceleration * mass * std::abs(drive)) : 1e30f;
    if (!(lo > 0.0f) && !(launchMaxAcceleration > 0.0f)) return std::copysign(engine, drive);
    const float launch = std::clamp(engine, lo, hi);
    // Full launch limits up to launchKmh, the engine's own pull from twice that.
    const float kmh = std::abs(vf) * kKmh;
    // With launchKmh at 30 the fade is 0 up to 30 km/h, 0.5 at 45 and 1 from 60 on. A launchKmh of
    // 0 gives 1 at once, leaving the engine's pull unlimited.
    const float fade = launchKmh > 0.0f ? std::clamp(kmh / launchKmh - 1.0f, 0.0f, 1.0f) : 1.0f;
    return std::copysign(launch + (engine - launch) * fade, drive);
}

float VehicleController::steer_lock(float speed_kmh) const {
    // Staying below 90 degrees keeps the tangent in assist_stability() finite.
    const float full = std::clamp(maxSteerAngle, 0.0f, 89.0f);
    if (!speedSensitiveSteering) return full;
    const float t = std::clamp((speed_kmh - kFullLockKmh) / (kCalmLockKmh - kFullLockKmh), 0.0f, 1.0f);
    // A 35 degree lock with highSpeedSteer 0.4 at 60 km/h: t is 0.5, so the lock is 35 * 0.7 =
    // 24.5 degrees.
    return full * (1.0f + (std::clamp(highSpeedSteer, 0.0f, 1.0f) - 1.0f) * t);
}

float VehicleController::wheelbase() const {
    if (wheels.size() < 4 || !wheels[0] || !wheels[2]) return kDefaultWheelbase;
    const glm::mat4 to_local = transform().world_to_local();
    const float front = (to_local * glm::vec4(wheels[0]->transform().position(), 1.0f)).z;
    const float rear = (to_local * glm::vec4(wheels[2]->transform().position(), 1.0f)).z;
    // Axles that measure 0.5 m apart or less, or in reverse order, give the default, so the turn
    // rate is never divided by a tiny or negative length.
    return front - rear > 0.5f ? front - rear : kDefaultWheelbase;
}

void VehicleController::assist_stability(Rigidbody& rb, float forward_speed, float steer_deg) {
    if (!(slideAllowance > 0.0f) || rb.isKinematic) return;
    const glm::vec3 up = transform().up();
    const glm::vec3 w = rb.angular_velocity();
    const float yaw_rate = glm::dot(w, up);
    // The turn rate the steering asks for at this speed (bicycle model), widened by the slide
    // allowance and a small margin so that gentle steering corrections are never touched.
    const float asked = forward_speed * std::tan(glm::radians(steer_deg)) / wheelbase();
    // At 20 m/s, 5 degrees and a 2.7 m wheelbase, asked is about 0.65 rad/s. An allowance of 1.5
    // makes the margin 0.15 + 0.32 = 0.47, so turn rates from -0.47 to 1.12 are left alone.
    const float margin = kYawMargin + std::abs(asked) * (slideAllowance - 1.0f);
    // Zero is kept inside the range, so a car that turns less than asked is not forced into the
    // turn.
    const float lo = std::min(0.0f, asked) - margin;
    const float hi = std::max(0.0f, asked) + margin;
    const float wanted = std::clamp(yaw_rate, lo, hi);
    // Only the part about the car's up axis changes; pitch and roll rates stay as they are.
    if (wanted != yaw_rate) rb.set_angular_velocity(w + up * (wanted - yaw_rate));
}

void VehicleController::update() {
    // Models pair with wheels by index, so wheelModels has to follow the wheel order; surplus
    // entries in either list are ignored.
    const size_t n = std::min(wheels.size(), wheelModels.size());
    for (size_t i = 0; i < n; ++i) {
        WheelCollider* w = wheels[i].get();
        SceneObject* model = wheelModels[i].get();
        if (!w || !model) continue;
        glm::vec3 p;
        glm::quat q;
        w->get_world_pose(p, q);
        model->transform().set_position_and_rotation(p, q);
    }
    // The handbrake lights these too, while coasting with the pedal released does not.
    for (const ObjectRef& l : brakeLights) {
        if (SceneObject* o = l.get()) o->set_active(braking_);
    }
    for (const ObjectRef& l : reverseLights) {
        if (SceneObject* o = l.get()) o->set_active(reversing_);
    }
}

}  // namespace engine::kit
