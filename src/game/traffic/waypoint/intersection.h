// A crossing of the waypoint network: a trigger volume that registers the computer cars driving
// into it and sets their status. A priority crossing (STOP) lets cars on priority lanes, and a
// car that finds the crossing empty, through and queues the rest one at a time; a light
// crossing (TRAFFIC_LIGHT) holds cars on the red group's lanes and swaps groups on a timer.
// RedLightStatus colours a lamp by its group.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/game_state/lamp_marks.h"

namespace engine {
class TypeRegistry;
class MeshRenderer;
}  // namespace engine

namespace TrafficSimulation {

class Segment;
class TrafficSystem;
class VehicleAI;
enum class Status : int;

enum class IntersectionType : int { STOP = 0, TRAFFIC_LIGHT = 1 };

// A road user that is not a computer car but takes its turn at priority crossings like one
// (the scripted buses and vans): the crossing asks which way it is going and holds it or lets
// it go. Found on the object that enters the crossing, beside a body tagged "Vehicle".
class CrossingUser {
public:
    virtual ~CrossingUser() = default;
    // Writes up to `max` points of the way ahead, the first where it stands; answers the count.
    virtual int way_ahead(glm::vec3* points, int max) const = 0;
    virtual void hold_at_crossing(bool held) = 0;
    virtual bool held_at_crossing() const = 0;
};

class Intersection : public engine::Component {
public:
    /// Mode of the crossing. [Default: STOP]
    IntersectionType intersectionType = IntersectionType::STOP;
    /// Authoring number. [Default: 0]
    int id = 0;
    /// STOP mode: lanes whose cars have right of way. [Default: empty]
    std::vector<engine::Handle<Segment>> prioritySegments;
    /// TRAFFIC_LIGHT mode: time between light switches. [Units: s] [Limit: > 0] [Default: 8]
    float lightsDuration = 8.0f;
    /// TRAFFIC_LIGHT mode: time from a switch to the release of waiting cars. [Units: s] [Default: 2]
    float orangeLightDuration = 2.0f;
    /// Lanes of light groups 1 and 2. [Default: empty]
    std::vector<engine::Handle<Segment>> lightsNbr1;
    std::vector<engine::Handle<Segment>> lightsNbr2;
    /// Cars held at the crossing, in arrival order.
    std::vector<engine::ObjectRef> vehiclesQueue;
    /// STOP mode: cars admitted into the crossing.
    std::vector<engine::ObjectRef> vehiclesInIntersection;
    /// Authoring link only. [Default: none]
    engine::Handle<TrafficSystem> trafficSystem;
    /// The light group that is red now: 1 or 2 (any other value never changes). [Default: 1]
    int currentRedLightsGroup = 1;
    /// Remembered lists of the pause toggle: the same cars as the live lists when saved.
    std::vector<engine::ObjectRef> memVehiclesQueue;
    std::vector<engine::ObjectRef> memVehiclesInIntersection;

    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    void TriggerStop(engine::SceneObject* _vehicle);
    void ExitStop(engine::SceneObject* _vehicle);
    void TriggerLight(engine::SceneObject* _vehicle);
    void ExitLight(engine::SceneObject* _vehicle);
    bool IsPrioritySegment(int _vehicleSegment) const;
    bool IsRedLightSegment(int _vehicleSegment) const;
    bool IsAlreadyInIntersection(const engine::SceneObject* _target) const;
    void SwitchLights();
    void MoveVehiclesQueue();
    void SaveIntersectionStatus();
    void ResumeIntersectionStatus();

    // A priority crossing with cars inside and cars waiting where no car has come or gone for
    // this long is locked: an admitted car waits for a waiting one that stands in its way (a
    // waiting car stops where it enters the volume, which may be in the admitted cars' path).
    // The waiting car nearest the middle is let go, as if it were first. [Units: s]
    static constexpr double kStallAfter = 8.0;

    // Computer cars (and, at a priority crossing, crossing users) that have left the crossing
    // since it was created.
    int passed() const { return passed_; }

    // The lanes that lie inside a priority crossing's volume, and which of them cross or merge
    // (their cars may not be inside at once). Worked out at the first arrival.
    const std::vector<int>& paths() const { return paths_; }
    bool PathsConflict(int laneA, int laneB);
    // The lane inside the crossing the car or user drives on or is about to, or -1.
    int PathOf(engine::SceneObject* _vehicle);

private:
    // Drops cars that were destroyed while listed; a priority crossing whose admitted cars are
    // all gone then releases the head of its queue, as a departure would.
    void forget_destroyed_cars();
    void break_stall();
    void find_paths();
    int path_index(int lane) const;
    bool has_priority(engine::SceneObject* car);
    // Whether the car may drive in now: no car inside is on a path that crosses or merges with
    // its own, and a car without priority finds the crossing empty.
    bool may_enter(engine::SceneObject* car, bool priority);
    void admit(engine::SceneObject* car, Status s);
    // Lets queued cars in, in arrival order, as far as may_enter allows; cars without priority
    // keep their order among themselves.
    void release_queue();
    void release_green_queue();
    // Whether the road just beyond the car's path holds no car (a standing queue).
    bool exit_clear(engine::SceneObject* car);
    struct Exit {
        glm::vec3 centre{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool valid = false;
    };
    std::vector<Exit> exits_;                    // one per path
    std::vector<std::vector<glm::vec2>> lines_;  // each path's points from above (x, z)
    double last_switch_ = -1e9;                  // game time of the last light switch
    bool paths_ready_ = false;
    struct Listed {
        engine::ObjectRef car;
        int path = -1;       // taken on arrival
        double since = 0.0;  // game time of the arrival
    };
    std::vector<Listed> remembered_paths_;  // each listed car
    // A car waiting this long goes in as soon as no car inside meets its path, and cars
    // arriving on paths that meet its own wait behind it: a side road would otherwise wait for
    // ever for a gap in busy priority traffic. [Units: s]
    static constexpr double kPatience = 10.0;
    bool waited_long(engine::SceneObject* car) const;
    // Whether a car that has waited long, other than `car`, is on a path that meets `car`'s.
    bool gives_way_to_a_long_wait(engine::SceneObject* car);
    std::vector<int> paths_;                   // lane ids inside the volume
    std::vector<std::uint8_t> conflicts_;      // paths_.size() squared: 1 where two paths meet
    std::vector<std::uint8_t> priority_path_;  // 1 for a path entered from (or on) a priority lane
    int passed_ = 0;
    double last_change_ = 0.0;                // game time of the last arrival or departure
    std::vector<engine::ObjectRef> scratch_;  // MoveVehiclesQueue's copy, kept to reuse its storage
};

class RedLightStatus : public engine::Component {
public:
    /// The light group this lamp shows: 1 or 2. [Default: 1]
    int lightGroupId = 1;
    /// The crossing it shows. [Default: none]
    engine::Handle<Intersection> intersection;
    /// Renderer of the lamp's glowing part. [Default: none]
    engine::Handle<engine::MeshRenderer> pointLight;

    void start() override;
    void update() override;

private:
    // Green and red, or blue and orange with the player's colour-blind-safe option, which
    // also puts a tick or a cross over the lamp.
    engine::Color go_{0, 1, 0, 1};
    engine::Color stop_{1, 0, 0, 1};
    game::LampMarks marks_;

public:
    const game::LampMarks& marks() const { return marks_; }
};

void register_intersection_types(engine::TypeRegistry& reg);

}  // namespace TrafficSimulation
