// The car's engine note. A virtual gearbox turns the car's speed into engine revolutions
// (each gear runs the revs up from low to high, then the next gear drops them again); the
// throttle raises the revs while the car stands or crawls and makes the tone rougher. The
// note is synthesised at the firing frequency of those revolutions (SynthVoice), so it rises
// and falls with the engine instead of replaying a clip faster.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SynthVoice;
}

namespace engine::kit {

class VehicleController;

class EngineSound : public Component {
public:
    /// The car's controller; empty finds it on this object or above. [Default: none]
    Handle<VehicleController> controller;
    /// Loudness at full throttle; idle is half of it. [Limit: 0..1] [Default: 0.5]
    float volume = 0.5f;
    /// Revolutions at idle. [Units: rpm] [Limit: > 0] [Default: 850]
    float idleRpm = 850.0f;
    /// Revolutions at which a gear changes up. [Units: rpm] [Limit: > idleRpm] [Default: 5500]
    float maxRpm = 5500.0f;
    /// Cylinders: a four-stroke engine fires cylinders/2 times a revolution. [Limit: 1..16] [Default: 4]
    int cylinders = 4;

    float rpm() const { return rpm_; }
    // Firing frequency of the present revs: the pitch of the note. [Hz]
    float frequency() const;
    int gear() const { return gear_; }  // 1.. (the gear the revs are computed in)

    EngineSound();
    ~EngineSound() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;

private:
    VehicleController* car();
    void stop_voice();

    std::unique_ptr<SynthVoice> voice_;
    int channel_ = -1;
    uint64_t token_ = 0;
    float rpm_ = 0.0f;
    int gear_ = 1;
};

}  // namespace engine::kit
