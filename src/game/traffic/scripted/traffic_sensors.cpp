/*
 * Turns trigger events into stop and go for a scripted car. An enter or exit handler first updates
 * the player count, then decides by tag whether to act at once or through a timed routine. Stops
 * and releases both end in apply, which switches the follower, the wheel models and the lamps
 * together. The handlers' releases pass through go_unless_player_ahead, whereas a direct call of
 * Go skips that check.
 */
#include "game/traffic/scripted/traffic_sensors.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"

namespace game {
namespace {

constexpr double kVehicleHoldSeconds = 15.0;
constexpr double kClearDelaySeconds = 1.0;

void show(const engine::ObjectRef& o, bool on) {
    if (engine::SceneObject* s = o.get()) s->set_active(on);
}

bool tagged(const engine::Collider& c, std::string_view tag) {
    return c.object().compare_tag(tag);
}

}  // namespace

template <class Follower>
void TrafficSensor<Follower>::start() {
    show(tekerDuraganFL, false);
    show(tekerAnimasyonFL, true);
    // apply shares this flag, so a sensor that starts with no follower logs once and not again at
    // each stop.
    if (!waypointController && !warned_) {
        warned_ = true;
        engine::log::warning("traffic sensor on '" + object().name() +
                             "': it has no follower to stop; only its wheels and lamps switch");
    }
}

template <class Follower>
void TrafficSensor<Follower>::apply(bool going) {
    if (Follower* f = waypointController.get()) {
        f->set_enabled(going);
    } else if (!warned_) {
        // The car went (destroyed mid-route) but its sensor stayed behind.
        warned_ = true;
        engine::log::warning("traffic sensor on '" + object().name() +
                             "': its follower is gone; only its wheels and lamps switch");
    }
    for (const engine::ObjectRef* w : {&tekerDuraganFL, &tekerDuraganFR, &tekerDuraganRL, &tekerDuraganRR})
        show(*w, !going);
    for (const engine::ObjectRef* w : {&tekerAnimasyonFL, &tekerAnimasyonFR, &tekerAnimasyonRL, &tekerAnimasyonRR})
        show(*w, going);
    // The pairs come from the sensor's constructor: trafiksensor shows the left object while
    // stopped and the right one while going; the other two sensors show both when stopped and
    // neither when going.
    const Lamps& lamps = going ? go_lamps_ : stop_lamps_;
    show(solFrenLamba, lamps.left);
    show(sagFrenlamba, lamps.right);
}

template <class Follower>
void TrafficSensor<Follower>::Stop() {
    apply(false);
}

template <class Follower>
void TrafficSensor<Follower>::Go() {
    apply(true);
}

template <class Follower>
void TrafficSensor<Follower>::note_player(const engine::Collider& other, bool entered) {
    if (!tagged(other, kPlayerTag)) return;
    // A player with two colliders counts 2 once inside; when the first leaves, 1 remains and the
    // car still waits. The clamp keeps an exit without a counted entry from making the count
    // negative, which would block go_unless_player_ahead, as that tests for exactly 0.
    players_ahead_ = entered ? players_ahead_ + 1 : std::max(players_ahead_ - 1, 0);
}

template <class Follower>
void TrafficSensor<Follower>::go_unless_player_ahead() {
    if (players_ahead_ == 0) Go();
}

template <class Follower>
engine::Routine TrafficSensor<Follower>::GoAfter(double seconds, bool log_finish) {
    co_await engine::wait_seconds(seconds);
    if (log_finish) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.2f", engine().time().time);
        engine::log::info(std::string("Finished Coroutine at timestamp : ") + stamp);
    }
    // The count is read after the wait, so a player who came back during it keeps the car
    // standing.
    go_unless_player_ahead();
}

template <class Follower>
engine::Routine TrafficSensor<Follower>::StopFor(double seconds) {
    Stop();
    // With zero the routine sets no release of its own; the exit handler starts that one.
    if (seconds <= 0.0) co_return;
    co_await engine::wait_seconds(seconds);
    go_unless_player_ahead();
}

// The member bodies are in this source file, so other translation units can link Stop and Go only
// for the followers instantiated here. A sensor over a new follower type needs its own line.
template class TrafficSensor<MoveOnPath>;
template class TrafficSensor<WaypointController>;

void trafiksensor::on_trigger_enter(engine::Collider& other) {
    note_player(other, true);
    if (tagged(other, kPlayerTag) || tagged(other, kTrafficLightTag)) {
        start_routine(StopFor(0.0));
    } else if (tagged(other, kVehicleTag)) {
        // With no player inside, a vehicle that stays lets the car go after 15 s; one that enters
        // at 0 s and leaves at 5 s lets it go at 6 s, through the exit handler's delay.
        start_routine(StopFor(kVehicleHoldSeconds));
    }
}

void trafiksensor::on_trigger_exit(engine::Collider& other) {
    note_player(other, false);
    if (tagged(other, kPlayerTag) || tagged(other, kVehicleTag) || tagged(other, kTrafficLightTag))
        start_routine(GoAfter(kClearDelaySeconds, false));
}

void trafiksensor1::on_trigger_enter(engine::Collider& other) {
    note_player(other, true);
    if (tagged(other, kPlayerTag) || tagged(other, kVehicleTag)) Stop();
}

void trafiksensor1::on_trigger_exit(engine::Collider& other) {
    // The count has to drop before the release below, which reads it at once.
    note_player(other, false);
    if (tagged(other, kPlayerTag)) {
        start_routine(GoAfter(kClearDelaySeconds, true));
    } else if (tagged(other, kVehicleTag)) {
        go_unless_player_ahead();
    }
}

void trafiksensor2::on_trigger_enter(engine::Collider& other) {
    note_player(other, true);
    if (tagged(other, kPlayerTag) || tagged(other, kVehicleTag) || tagged(other, kTrafficLightTag)) Stop();
}

void trafiksensor2::on_trigger_exit(engine::Collider& other) {
    note_player(other, false);
    if (tagged(other, kPlayerTag)) {
        start_routine(GoAfter(kClearDelaySeconds, false));
    } else if (tagged(other, kVehicleTag) || tagged(other, kTrafficLightTag)) {
        go_unless_player_ahead();
    }
}

namespace {
template <class T>
void register_sensor(engine::TypeRegistry& reg, const char* name) {
    reg.add<T>(name)
        .field("tekerDuraganFL", &T::tekerDuraganFL)
        .field("tekerDuraganFR", &T::tekerDuraganFR)
        .field("tekerDuraganRL", &T::tekerDuraganRL)
        .field("tekerDuraganRR", &T::tekerDuraganRR)
        .field("tekerAnimasyonFL", &T::tekerAnimasyonFL)
        .field("tekerAnimasyonFR", &T::tekerAnimasyonFR)
        .field("tekerAnimasyonRL", &T::tekerAnimasyonRL)
        .field("tekerAnimasyonRR", &T::tekerAnimasyonRR)
        .field("solFrenLamba", &T::solFrenLamba)
        .field("sagFrenlamba", &T::sagFrenlamba)
        .field("waypointController", &T::waypointController);
}
}  // namespace

void register_traffic_sensors(engine::TypeRegistry& reg) {
    register_sensor<trafiksensor>(reg, "trafiksensor");
    register_sensor<trafiksensor1>(reg, "trafiksensor1");
    register_sensor<trafiksensor2>(reg, "trafiksensor2");
}

}  // namespace game
