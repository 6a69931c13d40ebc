// The trigger volume in front of a scripted traffic car: it stops the car (follower off, still
// wheel models, brake lamps) while the player's car, another traffic car or a traffic-light stop
// volume is ahead, and sets it going again once the way is clear. The three sensors share their
// fields and actions and differ in what they react to, their delays and their lamps.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/traffic/scripted/waypoint_followers.h"

namespace engine {
class Collider;
class TypeRegistry;
}  // namespace engine

namespace game {

// Tags the sensors answer to, compared exactly.
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kVehicleTag = "Vehicle";
inline constexpr std::string_view kTrafficLightTag = "TrafikLambasi";

template <class Follower>
class TrafficSensor : public engine::Component {
public:
    /// Still (non-turning) wheel models.
    engine::ObjectRef tekerDuraganFL;
    engine::ObjectRef tekerDuraganFR;
    engine::ObjectRef tekerDuraganRL;
    engine::ObjectRef tekerDuraganRR;
    /// Turning wheel models.
    engine::ObjectRef tekerAnimasyonFL;
    engine::ObjectRef tekerAnimasyonFR;
    engine::ObjectRef tekerAnimasyonRL;
    engine::ObjectRef tekerAnimasyonRR;
    /// The two brake-lamp objects.
    engine::ObjectRef solFrenLamba;
    engine::ObjectRef sagFrenlamba;
    /// The car's path follower.
    engine::Handle<Follower> waypointController;

    void start() override;

    // Actions, public so a level script or a test may drive them.
    void Stop();
    void Go();

protected:
    struct Lamps {
        bool left;
        bool right;
    };
    TrafficSensor(Lamps stop, Lamps go) : stop_lamps_(stop), go_lamps_(go) {}

    engine::Routine GoAfter(double seconds, bool log_finish);
    engine::Routine StopFor(double seconds);
    // Counts the player's colliders inside the volume: while any is, the delayed and timed
    // releases leave the car standing (the player stopped in front of a queue, or came back
    // within the clear delay), so a traffic car never drives into a player it sees.
    void note_player(const engine::Collider& other, bool entered);
    void go_unless_player_ahead();

private:
    void apply(bool going);
    int players_ahead_ = 0;
    const Lamps stop_lamps_;
    const Lamps go_lamps_;
    bool warned_ = false;
};

// Follows a MoveOnPath; every reaction is a timed routine, and a traffic car ahead stops it for
// at most 15 s.
class trafiksensor : public TrafficSensor<MoveOnPath> {
public:
    trafiksensor() : TrafficSensor({true, false}, {false, true}) {}
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};

// Ignores traffic-light volumes; goes 1 s after the player leaves, with a log line.
class trafiksensor1 : public TrafficSensor<WaypointController> {
public:
    trafiksensor1() : TrafficSensor({true, true}, {false, false}) {}
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};

// Goes at once when a traffic car or light volume leaves, 1 s after the player leaves.
class trafiksensor2 : public TrafficSensor<WaypointController> {
public:
    trafiksensor2() : TrafficSensor({true, true}, {false, false}) {}
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};

void register_traffic_sensors(engine::TypeRegistry& reg);

}  // namespace game
