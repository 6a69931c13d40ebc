// Parking bay sensors: six trigger volumes per bay that keep the level manager's bay flags.
//
// Four body volumes (ParkingTrigger2 ...) watch for the car and its trailer; a front and a
// back volume (TriggerFrontBack2 ...) watch for the car's "Front" and "Back" marker
// colliders, which is what makes a car parked the wrong way round never count as parked.
// Each family is one template over the level packs; a member writes into its own pack's
// level manager.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/game_state/pack.h"
#include "game/parking/parking_manager.h"

namespace engine {
class TypeRegistry;
}

namespace game {

template <Pack P>
class ParkingTriggerT : public engine::Component {
public:
    /// Number of the body volume: 1 to 4 set t0, t1, t2, t3; any other number sets nothing. [Default: 0]
    int32_t tNum = 0;
    /// The level manager whose flag this volume keeps. [Default: none]
    engine::Handle<ParkingManagerT<P>> tManager;

    void start() override;
    // Set again at every physics step while an accepted body stays inside, so a flag cleared
    // by the trailer leaving is restored by the car still inside.
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    bool* flag() const;
};

template <Pack P>
class TriggerFrontBackT : public engine::Component {
public:
    // Which end of the car a volume watches. Every pack declares its own copy
    // (TriggerType2 ...), each with exactly these members.
    enum class TriggerType : int32_t { Front = 0, Back = 1 };

    /// The level manager whose flag this volume keeps. [Default: none]
    engine::Handle<ParkingManagerT<P>> manager;
    /// Front (0) watches the "Front" marker, Back (1) the "Back" marker. [Default: Front]
    TriggerType triggerType = TriggerType::Front;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    void mark(engine::Collider& other, bool inside);
};

PARKADE_PACK_MEMBERS(ParkingTrigger, ParkingTriggerT)

PARKADE_PACK_MEMBERS(TriggerFrontBack, TriggerFrontBackT)

// Every member's own TriggerType: TriggerType2 is TriggerFrontBack2::TriggerType ...
template <Pack P>
using TriggerTypeOf = typename TriggerFrontBackT<P>::TriggerType;
PARKADE_PACK_MEMBERS(TriggerType, TriggerTypeOf)

// Registers both families under their game names ("ParkingTrigger2", "TriggerFrontBack2" ...).
void register_bay_sensors(engine::TypeRegistry& reg);

}  // namespace game
