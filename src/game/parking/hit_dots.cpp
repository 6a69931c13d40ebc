/*
 * Mirrors the level manager's CollisionCount onto a row of HUD dots: start binds to the first pack
 * manager found on the tagged object, and update polls the count and touches the dots only when it
 * changed.
 */
#include "game/parking/hit_dots.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/parking/level_objects.h"
#include "game/parking/parking_manager.h"

namespace game {

void HitDots::start() {
    engine::SceneObject* holder = engine().find_with_tag("Manager");
    if (!holder) return;
    for_each_pack([&]<Pack P>() {
        auto* m = holder->get_component<ParkingManagerT<P>>();
        if (!m || manager_) return;
        manager_ = engine::Handle<engine::Component>(m);
        // The cast is valid because this reader is stored together with a manager of the same
        // pack.
        hits_of_ = [](const engine::Component& c) { return static_cast<const ParkingManagerT<P>&>(c).CollisionCount; };
    });
}

void HitDots::update() {
    engine::Component* manager = manager_.get();
    if (!manager) return;  // no level manager, or it has left the level: the dots stay as they are
    const int32_t hits = hits_of_(*manager);
    if (hits == shown_for_) return;
    shown_for_ = hits;
    // With 2 hits, dots 0 and 1 are hidden and the rest shown.
    for (size_t i = 0; i < dots.size(); ++i) set_shown(dots[i], static_cast<int32_t>(i) >= hits);
}

void register_hit_dots(engine::TypeRegistry& reg) {
    reg.add<HitDots>("HitDots")
        .field("dots", &HitDots::dots)
        .describe("the dots, first to go first; one per hit the car may take before the level fails");
}

}  // namespace game
