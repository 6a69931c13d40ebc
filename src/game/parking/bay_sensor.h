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

using ParkingTriggerBaslangic = ParkingTriggerT<Pack::Baslangic>;
using ParkingTrigger2 = ParkingTriggerT<Pack::Two>;
using ParkingTrigger3 = ParkingTriggerT<Pack::Three>;
using ParkingTrigger4 = ParkingTriggerT<Pack::Four>;
using ParkingTrigger5 = ParkingTriggerT<Pack::Five>;
using ParkingTriggerZaman = ParkingTriggerT<Pack::Zaman>;
using ParkingTriggerz = ParkingTriggerT<Pack::Z>;
using ParkingTrigger = ParkingTriggerT<Pack::None>;

using TriggerFrontBackBaslangic = TriggerFrontBackT<Pack::Baslangic>;
using TriggerFrontBack2 = TriggerFrontBackT<Pack::Two>;
using TriggerFrontBack3 = TriggerFrontBackT<Pack::Three>;
using TriggerFrontBack4 = TriggerFrontBackT<Pack::Four>;
using TriggerFrontBack5 = TriggerFrontBackT<Pack::Five>;
using TriggerFrontBackZaman = TriggerFrontBackT<Pack::Zaman>;
using TriggerFrontBackz = TriggerFrontBackT<Pack::Z>;
using TriggerFrontBack = TriggerFrontBackT<Pack::None>;

using TriggerTypeBaslangic = TriggerFrontBackBaslangic::TriggerType;
using TriggerType2 = TriggerFrontBack2::TriggerType;
using TriggerType3 = TriggerFrontBack3::TriggerType;
using TriggerType4 = TriggerFrontBack4::TriggerType;
using TriggerType5 = TriggerFrontBack5::TriggerType;
using TriggerTypeZaman = TriggerFrontBackZaman::TriggerType;
using TriggerTypez = TriggerFrontBackz::TriggerType;
using TriggerType = TriggerFrontBack::TriggerType;

// Registers both families under their game names ("ParkingTrigger2", "TriggerFrontBack2" ...).
void register_bay_sensors(engine::TypeRegistry& reg);

}  // namespace game
