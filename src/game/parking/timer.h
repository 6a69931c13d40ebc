// A stopwatch label that counts up from the moment it is created ("01 : 15 : 25").
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class Timer : public engine::Component {
public:
    /// The stopwatch display. [Default: none]
    engine::Handle<engine::Text> timerLabel;
    /// Seconds since creation. [Units: s] [State]
    float timecount = 0.0f;
    /// Kept for scenes that set it; nothing reads it. [Default: 0]
    float time = 0.0f;
    /// Game time at creation. [Units: s] [State]
    float starttime = 0.0f;
    /// Hundredths of a second, 0 to 99. [State]
    int32_t fraction = 0;
    /// Whole minutes. [State]
    int32_t minutes = 0;
    /// Seconds within the minute, 0 to 59. [State]
    int32_t seconds = 0;

    void awake() override;
    void update() override;

private:
    double start_time_ = 0.0;  // full precision: a float start time drifts after long play
};

void register_timer(engine::TypeRegistry& reg);

}  // namespace game
