/*
 * Measures the game time since creation and writes it to a label on every update. awake stores the
 * start time, and update derives the minutes, seconds and hundredths afresh from the difference,
 * so no rounding error builds up from frame to frame.
 */
#include "game/parking/timer.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/ui/widgets.h"
#include "game/game_state/time_text.h"
#include "game/parking/level_objects.h"

namespace game {

void Timer::awake() {
    start_time_ = engine().time().time;
    starttime = static_cast<float>(start_time_);
}

void Timer::update() {
    // Subtracts in double and narrows only the small difference.
    timecount = static_cast<float>(engine().time().time - start_time_);
    minutes = static_cast<int32_t>(std::floor(timecount / 60.0f));
    seconds = static_cast<int32_t>(std::floor(std::fmod(timecount, 60.0f)));
    // At 75.25 s this is 7525 mod 100 = 25, beside 1 minute and 15 seconds.
    fraction = static_cast<int32_t>(std::floor(std::fmod(timecount * 100.0f, 100.0f)));
    set_label(timerLabel, stopwatch_text(minutes, seconds, fraction));
}

void register_timer(engine::TypeRegistry& reg) {
    reg.add<Timer>("Timer")
        .field("timerLabel", &Timer::timerLabel)
        .field("timecount", &Timer::timecount)
        .state()
        .unit("s")
        .field("time", &Timer::time)
        .field("starttime", &Timer::starttime)
        .state()
        .unit("s")
        .field("fraction", &Timer::fraction)
        .state()
        .field("minutes", &Timer::minutes)
        .state()
        .field("seconds", &Timer::seconds)
        .state();
}

}  // namespace game
