/*
 * Turns physical contacts into counted hits on the level manager and ends the level when too many
 * add up. awake finds the manager of the item's own pack by tag; on_collision_enter drops other
 * bodies and contacts during the cool-down, then runs count_hit and fail_at_limit in that order
 * within one PrefScope, which goes to keep_action at the end. Obstacles of a level share the count
 * in the manager, while CanCollid belongs to the single obstacle. Once the manager is removed,
 * live_manager returns nullptr and later contacts change nothing.
 */
#include "game/parking/collision_item.h"

#include "game/game_state/demo_run.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/light.h"
#include "game/game_state/saved_progress.h"
#include "game/parking/level_objects.h"

namespace game {
namespace {

// A hit is the player's when the touching body carries the tag: the object of its rigid
// body, or the collider's own object when it has none.
bool hit_by_player(const engine::Collision& collision) {
    const engine::SceneObject* body = collision.rigidbody ? &collision.rigidbody->object() : collision.object();
    return body && body->compare_tag("Player");
}

template <class Manager>
Manager* find_level_manager(engine::Component& item) {
    engine::SceneObject* holder = item.engine().find_with_tag("Manager");
    // Asks for exactly this pack's manager type, so a tagged object holding only another pack's
    // manager also ends in the warning.
    Manager* m = holder ? holder->get_component<Manager>() : nullptr;
    if (!m) {
        engine::log::warning(item.type_name() + " on '" + item.object().name() +
                             "': no level manager of its pack on an object tagged \"Manager\"; hits are not counted");
    }
    return m;
}

// The manager that still runs the level, or nullptr once it has been taken out at the limit.
template <class Manager>
Manager* live_manager(const engine::Handle<Manager>& handle) {
    Manager* m = handle.get();
    return m && !m->removed() ? m : nullptr;
}

// Counting steps shared by every obstacle: the count, the lifetime statistic, the alarm.
template <Pack P>
void count_hit(ParkingManagerT<P>& m, engine::Engine& eng, bool alarm) {
    m.CollisionCount = saturating_add(m.CollisionCount, 1);
    // A demo run still counts towards the level's limit but leaves the lifetime statistic alone.
    if (!demo_running(eng)) add_saved_int(eng.prefs(), keys::kTotalCollisions, 1);
    if (alarm) {
        if (engine::AudioSource* sound = m.AlarmSound.get()) sound->play();
    }
}

// At the limit the level fails on the spot: menus, controls, car, statistic, and the manager
// leaves the level so a pending finish can no longer score it.
template <Pack P>
void fail_at_limit(ParkingManagerT<P>& m, engine::Engine& eng, int32_t limit, ControlsOff controls,
                   const std::string& who) {
    // The count must already include the current hit: with a limit of 3, counts 1 and 2 return
    // here and 3 fails the level.
    if (m.CollisionCount < limit) return;
    set_shown(m.FailedMenu, true);
    m.show_failure_reason(kFailedTooManyHits);
    if (controls == ControlsOff::HideObject) {
        set_shown(m.Controller, false);
    } else {
        disable_controls_canvas(m.Controller, who);
    }
    freeze_player_car(eng, who);
    add_saved_int(eng.prefs(), keys::kTotalFailed, 1);
    // Comes last, as the steps above still use the manager's menus and controls; afterwards
    // live_manager gives nullptr, so further hits cannot fail the level again.
    m.remove_from_level();
}

}  // namespace

template <Pack P>
void CollisionItemT<P>::awake() {
    if constexpr (collision_item_names(P).lives_icons) {
        kaza1 = engine::ObjectRef(engine().find_with_tag("kaza1"));
        kaza2 = engine::ObjectRef(engine().find_with_tag("kaza2"));
    }
    triggerManager = engine::Handle<ParkingManagerT<P>>(find_level_manager<ParkingManagerT<P>>(*this));
}

template <Pack P>
void CollisionItemT<P>::on_collision_enter(const engine::Collision& collision) {
    constexpr CollisionItemNames names = collision_item_names(P);
    ParkingManagerT<P>* m = live_manager(triggerManager);
    if (!m) return;
    // A true CanCollid means that hits are ignored. The flag is per obstacle, so two different
    // obstacles touched within 3 s count as two hits.
    if (!CanCollid && hit_by_player(collision)) {
        // The hit and the failure it may cause are one action.
        engine::PrefScope hit(engine().prefs());
        count_hit(*m, engine(), !names.lives_icons);
        engine::log::debug("Hit " + std::to_string(m->CollisionCount) + ": '" + object().name() + "'");
        CanCollid = true;
        start_routine(CanCollids());
        set_label(m->CollistionCountText, std::to_string(m->CollisionCount));
        fail_at_limit(*m, engine(), kCollisionLimit, names.controls_at_limit, type_name());
        keep_action(hit, engine());
    }
    // Reads the count after this contact was added: the first hit hides kaza1, the second kaza2,
    // and the third, which fails the level, has no icon.
    if constexpr (names.lives_icons) {
        // Any contact refreshes the icons, counted or not.
        if (m->CollisionCount == 1) set_shown(kaza1, false);
        if (m->CollisionCount == 2) set_shown(kaza2, false);
    }
}

template <Pack P>
engine::Routine CollisionItemT<P>::CanCollids() {
    co_await engine::wait_seconds(kCollisionCoolDown);
    CanCollid = false;
}

void CollisionItemCar::awake() {
    triggerManager = engine::Handle<ParkingManager>(find_level_manager<ParkingManager>(*this));
}

void CollisionItemCar::on_collision_enter(const engine::Collision& collision) {
    ParkingManager* m = live_manager(triggerManager);
    if (!m || CanCollid || !hit_by_player(collision)) return;
    engine::PrefScope hit(engine().prefs());
    count_hit(*m, engine(), true);
    ++alarms_;
    start_routine(CarAlarm());
    if (auto* siren = object().get_component<engine::AudioSource>()) siren->play();
    CanCollid = true;
    start_routine(CanCollids());
    set_label(m->CollistionCountText, std::to_string(m->CollisionCount));
    // The count is shared with the pack's CollisionItem obstacles, only the limit differs: from a
    // count of 2, a hit on one of those fails the level, while a hit on this car makes it 3 and
    // the level goes on.
    fail_at_limit(*m, engine(), kCollisionLimitCar, ControlsOff::HideObject, type_name());
    keep_action(hit, engine());
}

engine::Routine CollisionItemCar::CanCollids() {
    co_await engine::wait_seconds(kCollisionCoolDown);
    CanCollid = false;
}

engine::Routine CollisionItemCar::CarAlarm() {
    for (;;) {
        for (const auto& handle : AlarmLights) {
            // Flips each lamp from its present state, so lamps that start out opposite keep
            // alternating. The loop has no exit, and each counted hit adds another one over the
            // same lights.
            if (engine::Light* lamp = handle.get()) lamp->set_enabled(!lamp->enabled());
        }
        co_await engine::wait_seconds(AlarmDelay);
    }
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using T = CollisionItemT<P>;
    constexpr CollisionItemNames names = collision_item_names(P);
    auto b = reg.add<T>(member_name("CollisionItem", P));
    // Only packs with lives icons expose kaza1 and kaza2; the manager field takes its scene name
    // from the table.
    if constexpr (names.lives_icons) b.field("kaza1", &T::kaza1).state().field("kaza2", &T::kaza2).state();
    b.field(std::string(names.manager_field), &T::triggerManager).state().field("CanCollid", &T::CanCollid);
}

}  // namespace

void register_collision_items(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
    reg.add<CollisionItemCar>("CollisionItemCar")
        .field("triggerManager", &CollisionItemCar::triggerManager)
        .field("CanCollid", &CollisionItemCar::CanCollid)
        .field("AlarmLights", &CollisionItemCar::AlarmLights)
        .field("AlarmDelay", &CollisionItemCar::AlarmDelay);
}

PARKADE_PACK_INSTANTIATIONS(CollisionItemT)

}  // namespace game
