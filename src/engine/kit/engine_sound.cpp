#include "engine/kit/engine_sound.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/audio/audio_system.h"
#include "engine/audio/synth_voice.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/rigidbody.h"

namespace engine::kit {
namespace {

// Top speed of each gear of the virtual gearbox; the last gear runs on beyond its value.
constexpr float kGearTopKmh[] = {22.0f, 42.0f, 65.0f, 95.0f, 130.0f};
// Share of the rev range a gear starts at after a change up.
constexpr float kShiftDrop = 0.35f;
// Extra revs, as a share of the range, from a fully pressed pedal with the car standing.
constexpr float kFreeRevs = 0.3f;
// How fast the revs follow (share of the gap closed per second).
constexpr float kRevFollow = 8.0f;

}  // namespace

EngineSound::EngineSound() : voice_(std::make_unique<SynthVoice>()) {}

// The voice is stopped when the component is disabled or destroyed, while the audio module
// still runs; the mixer's own close halts every channel before it goes.
EngineSound::~EngineSound() = default;

VehicleController* EngineSound::car() {
    if (!controller) controller = Handle<VehicleController>(object().get_component_in_parent<VehicleController>());
    return controller.get();
}

float EngineSound::frequency() const {
    return rpm_ / 60.0f * static_cast<float>(std::clamp(cylinders, 1, 16)) * 0.5f;
}

void EngineSound::update() {
    VehicleController* vc = car();
    const float idle = std::max(1.0f, idleRpm);
    const float top = std::max(idle + 1.0f, maxRpm);
    const float speed = vc ? std::abs(vc->forward_speed_kmh()) : 0.0f;
    const float throttle = vc ? std::abs(vc->motor_input()) : 0.0f;

    gear_ = 1;
    float low = 0.0f;
    for (float high : kGearTopKmh) {
        if (speed <= high || gear_ == static_cast<int>(std::size(kGearTopKmh))) {
            const float t = std::clamp((speed - low) / (high - low), 0.0f, 1.2f);
            const float from = gear_ == 1 ? 0.0f : kShiftDrop;
            float share = from + (1.0f - from) * t;
            // Standing or crawling, the pedal revs the engine up freely.
            share = std::max(share, kFreeRevs * throttle * (1.0f - std::min(1.0f, speed / high)));
            const float wanted = idle + (top - idle) * share;
            const float dt = engine().time().unscaled_delta_time;
            rpm_ = rpm_ <= 0.0f ? wanted : rpm_ + (wanted - rpm_) * std::min(1.0f, kRevFollow * dt);
            break;
        }
        low = high;
        ++gear_;
    }

    // A paused game (speed 0) holds its breath: the note goes quiet until play resumes; a car
    // frozen by the end of its level (a kinematic body) has its engine off.
    const Rigidbody* body = vc ? object().get_component_in_parent<Rigidbody>() : nullptr;
    const bool paused = engine().time().time_scale <= 0.0f || (body && body->isKinematic);
    const float gain = paused ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * (0.5f + 0.5f * throttle);
    voice_->set(frequency(), throttle);
    // The dummy driver mixes too (unheard), so the voice runs the same way everywhere.
    AudioSystem& audio = engine().audio();
    if (!audio.is_open()) return;
    if (!audio.owns(channel_, token_)) channel_ = audio.play_voice(*voice_, gain, 0.0f, token_);
    audio.set_channel(channel_, token_, gain, 0.0f);
}

void EngineSound::on_disable() {
    stop_voice();
}

void EngineSound::on_destroy() {
    stop_voice();
}

void EngineSound::stop_voice() {
    if (channel_ < 0) return;
    // The mixer is locked while the channel halts: the voice is no longer read afterwards.
    engine().audio().halt(channel_, token_);
    channel_ = -1;
    token_ = 0;
}

}  // namespace engine::kit
