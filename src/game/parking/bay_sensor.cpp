/*
 * Translates physics trigger events into boolean flags on the level manager of the same pack. A
 * body volume maps its number to one of four flags through flag(), and a front or back volume
 * picks its flag by type in mark(). The two families differ in timing: body flags are set again
 * while contact lasts, whereas end flags change only on entering and leaving. Nothing here judges
 * whether the car is parked; the flags are just kept for the manager.
 */
#include "game/parking/bay_sensor.h"

#include <string>
#include <utility>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace game {
namespace {

// The tag compared is the collider's own object's, not the car root's: the markers are
// child colliders of the car body.
bool is_car_or_trailer(const engine::Collider& c) {
    const engine::SceneObject& o = c.object();
    return o.compare_tag("Player") || o.compare_tag("Trailer");
}

}  // namespace

template <Pack P>
void ParkingTriggerT<P>::start() {
    // A wrong number is reported once here and the component keeps running, because flag() returns
    // nullptr for it and the trigger events then do nothing.
    if (tNum < 1 || tNum > 4) {
        engine::log::warning(type_name() + " on '" + object().name() + "': volume number " + std::to_string(tNum) +
                             " is not 1 to 4; it keeps no bay flag");
    }
}

// Resolves the flag anew for each event instead of keeping a pointer, so none outlives the manager
// it points into. Numbers count from 1 and the flags from 0: tNum 3 gives t2.
template <Pack P>
bool* ParkingTriggerT<P>::flag() const {
    ParkingManagerT<P>* m = tManager.get();
    if (!m) return nullptr;
    switch (tNum) {
        case 1:
            return &m->t0;
        case 2:
            return &m->t1;
        case 3:
            return &m->t2;
        case 4:
            return &m->t3;
        default:
            return nullptr;
    }
}

template <Pack P>
void ParkingTriggerT<P>::on_trigger_stay(engine::Collider& other) {
    if (!is_car_or_trailer(other)) return;
    if (bool* f = flag()) *f = true;
}

template <Pack P>
void ParkingTriggerT<P>::on_trigger_exit(engine::Collider& other) {
    if (!is_car_or_trailer(other)) return;
    // No count of bodies is kept, so the flag reads false from this point until the next stay
    // event, even if another accepted body is still inside.
    if (bool* f = flag()) *f = false;
}

template <Pack P>
void TriggerFrontBackT<P>::on_trigger_enter(engine::Collider& other) {
    // There is no stay handler to repeat this, so a flag changed by other code stays changed until
    // the marker next enters or leaves.
    mark(other, true);
}

template <Pack P>
void TriggerFrontBackT<P>::on_trigger_exit(engine::Collider& other) {
    mark(other, false);
}

template <Pack P>
void TriggerFrontBackT<P>::mark(engine::Collider& other, bool inside) {
    ParkingManagerT<P>* m = manager.get();
    if (!m) return;
    const bool back = triggerType == TriggerType::Back;
    // The same `back` value selects the expected tag here and the flag below, which keeps the two
    // from disagreeing.
    if (!other.object().compare_tag(back ? "Back" : "Front")) return;
    (back ? m->tBack : m->tFront) = inside;
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using Body = ParkingTriggerT<P>;
    reg.add<Body>(member_name("ParkingTrigger", P)).field("tNum", &Body::tNum).field("tManager", &Body::tManager);

    using Ends = TriggerFrontBackT<P>;
    using Type = typename Ends::TriggerType;
    // Gives the text form whichever way the value was supplied: data that said 1 reads back as
    // "Back".
    auto trigger_type_text = [](const Ends& e) {
        return nlohmann::json(e.triggerType == Type::Front ? "Front" : "Back");
    };
    reg.add<Ends>(member_name("TriggerFrontBack", P))
        .field("manager", &Ends::manager)
        .field_custom("triggerType", "\"Front\" or \"Back\" (0 or 1)",
                      [](Ends& e, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
                          // Comparing a JSON value with a literal of another type yields false and
                          // does not throw, so text and numbers can be tested in one condition. A
                          // value that matches neither branch leaves triggerType as it was.
                          if (j == "Front" || j == 0) {
                              e.triggerType = Type::Front;
                          } else if (j == "Back" || j == 1) {
                              e.triggerType = Type::Back;
                          } else {
                              err = "expected \"Front\", \"Back\", 0 or 1, got " + j.dump();
                              return false;
                          }
                          return true;
                      })
        .reads(trigger_type_text);
}

}  // namespace

void register_bay_sensors(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
}

// The member bodies live in this .cpp, so other translation units can link to them only if each
// pack's version is instantiated here.
PARKADE_PACK_INSTANTIATIONS(ParkingTriggerT)
PARKADE_PACK_INSTANTIATIONS(TriggerFrontBackT)

}  // namespace game
