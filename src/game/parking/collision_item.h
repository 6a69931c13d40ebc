// Collision penalties: obstacles that count the player car's hits into the level manager,
// play the alarm, and fail the level at the collision limit. A per-obstacle cool-down keeps
// one long scrape from counting many times.
//
// CollisionItem2 ... is one template over the level packs; the member table
// kCollisionItemNames holds the manager field's scene name, the lives icons of packs 5 and
// Baslangic (which play no alarm) and how pack z takes the controls away. CollisionItemCar
// is a parked car of the unsuffixed pack: it also blinks a car alarm, and its level allows
// one more hit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/game_state/pack.h"
#include "game/parking/parking_manager.h"

namespace engine {
class Light;
class TypeRegistry;
}  // namespace engine

namespace game {

struct CollisionItemNames {
    Pack pack;
    std::string_view manager_field;  // scene name of the manager reference
    // Lives icons "kaza1" and "kaza2" disappear with the first and second hit; these packs
    // play no alarm sound.
    bool lives_icons;
    ControlsOff controls_at_limit;
};

inline constexpr CollisionItemNames kCollisionItemNames[] = {
    {Pack::Baslangic, "triggerManagerBaslangic", true, ControlsOff::HideObject},
    {Pack::Two, "triggerManager2", false, ControlsOff::HideObject},
    {Pack::Three, "triggerManager3", false, ControlsOff::HideObject},
    {Pack::Four, "triggerManager4", false, ControlsOff::HideObject},
    {Pack::Five, "triggerManager5", true, ControlsOff::HideObject},
    {Pack::Zaman, "triggerManagerZaman", false, ControlsOff::HideObject},
    {Pack::Z, "triggerManagerz", false, ControlsOff::DisableCanvas},
    {Pack::None, "triggerManager", false, ControlsOff::HideObject},
};
static_assert(rows_follow_packs(kCollisionItemNames), "kCollisionItemNames has one row per pack, in the order of Pack");

constexpr const CollisionItemNames& collision_item_names(Pack p) {
    return kCollisionItemNames[pack_index(p)];
}

// Hits at which a level fails; a parked car's level allows one more.
inline constexpr int32_t kCollisionLimit = 3;
inline constexpr int32_t kCollisionLimitCar = 4;
// Seconds an obstacle ignores the car after a counted hit.
inline constexpr float kCollisionCoolDown = 3.0f;

template <Pack P>
class CollisionItemT : public engine::Component {
public:
    /// Packs 5 and Baslangic: lives icons, the objects tagged "kaza1" and "kaza2" at creation. [State]
    engine::ObjectRef kaza1;
    engine::ObjectRef kaza2;
    /// The level manager, the one on the object tagged "Manager" at creation (scenes call it
    /// "triggerManager2" ...). [State]
    engine::Handle<ParkingManagerT<P>> triggerManager;
    /// Cool-down active: hits on this obstacle are not counted. [Default: false]
    bool CanCollid = false;

    void awake() override;
    void on_collision_enter(const engine::Collision& collision) override;

private:
    engine::Routine CanCollids();
};

PARKADE_PACK_MEMBERS(CollisionItem, CollisionItemT)

class CollisionItemCar : public engine::Component {
public:
    /// The unsuffixed pack's level manager, found at creation by the tag "Manager". [State]
    engine::Handle<ParkingManager> triggerManager;
    /// Cool-down active: hits on this car are not counted. [Default: false]
    bool CanCollid = false;
    /// Lights of the car alarm, each switched on and off in turn. [Default: none]
    std::vector<engine::Handle<engine::Light>> AlarmLights;
    /// Seconds between two switches of the alarm lights. [Units: s] [Limit: > 0] [Default: 1]
    float AlarmDelay = 1.0f;

    void awake() override;
    void on_collision_enter(const engine::Collision& collision) override;

    // Car alarms started so far (one more per counted hit; each runs until the scene ends).
    int alarms_started() const { return alarms_; }

private:
    engine::Routine CanCollids();
    engine::Routine CarAlarm();
    int alarms_ = 0;
};

// Registers every member under its game name ("CollisionItem2" ... "CollisionItemCar").
void register_collision_items(engine::TypeRegistry& reg);

}  // namespace game
