/*
 * Runs a level's countdown and reports the failure when it reaches zero. Each update looks up the
 * ParkingManager on the same object, stops for good if that level is already finished, and
 * otherwise advances the minutes and seconds and refreshes the label. Once stopped_ is set, no
 * later update does anything.
 */
#include "game/parking/time_down.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "game/game_state/time_text.h"
#include "game/parking/level_objects.h"
#include "game/parking/parking_manager.h"

namespace game {

void TimeDown::update() {
    if (stopped_) return;
    ParkingManager* manager = object().get_component<ParkingManager>();
    // A scored level keeps its result: the clock stops with it instead of failing it later.
    if (manager && manager->FinisheD) {
        stopped_ = true;
        return;
    }
    if (tick_level_clock(minutes, seconds, engine().time().delta_time)) {
        set_label(_text, plain_clock_text(minutes, seconds));
    }
    // Both parts must be used up: 1 minute and 0 seconds still leaves time to run.
    if (minutes <= 0.0f && seconds <= 0.0f) {
        // Set before TimeFailed, so the failure is handed over once.
        stopped_ = true;
        set_label(_text, "0:00");
        if (manager) {
            manager->TimeFailed();
        } else {
            engine::log::warning("TimeDown: the clock ran out but '" + object().name() +
                                 "' has no ParkingManager to fail");
        }
    }
}

void register_time_down(engine::TypeRegistry& reg) {
    reg.add<TimeDown>("TimeDown")
        .field("_text", &TimeDown::_text)
        .field("seconds", &TimeDown::seconds)
        .range(0, 59)
        .unit("s")
        .field("minutes", &TimeDown::minutes)
        .at_least(0)
        .unit("min");
}

}  // namespace game
