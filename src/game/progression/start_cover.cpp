/*
 * Runs a routine at start that shows the cover, waits, and hides it.
 */
#include "game/progression/start_cover.h"

#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"

namespace game {

void baslangicsaniye::start() {
    start_routine(show_cover());
}

engine::Routine baslangicsaniye::show_cover() {
    if (auto* cover = baslangic.get()) cover->set_active(true);
    co_await engine::wait_seconds(kCoverSeconds);
    // The handle is looked up again because the cover may have been destroyed during the wait.
    if (auto* cover = baslangic.get()) cover->set_active(false);
}

void register_start_cover(engine::TypeRegistry& reg) {
    reg.add<baslangicsaniye>("baslangicsaniye").field("baslangic", &baslangicsaniye::baslangic);
}

}  // namespace game
