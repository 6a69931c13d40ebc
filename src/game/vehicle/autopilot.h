// A driver for any level: follows the level's route by pressing the player's own keys.
//
// The route is a list of points [x, z, gear] in the coordinates of the object holding this
// component (gear 0 forward, 1 reverse); the last point is where the car stops. Each frame the
// autopilot looks only at what a driver sees (the car's pose, its speed and the gear shown)
// and chooses which of W, S, A, D, R and Space to hold for the next frame (in frames longer than a
// 50th of a second it steers and throttles with the game controller's stick instead, which
// does not lag with the frame time): steering and speed are closed loops, so a retuned car
// still follows the route. While it drives, a frame counts
// at most 0.04 s of game time, so at a low frame rate a shown run plays slower instead of
// driving worse. Before a point in the other gear it stops at the point before and presses R.
// At the last point it holds the brake until the level ends.
// A `RouteWait` below the route object makes the car stop at one point and wait for a gap in
// the traffic there.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/keys.h"

namespace engine {
class Rigidbody;
class SceneObject;
class TypeRegistry;
class FrameInput;
struct InputFrame;
}  // namespace engine

namespace game {

class Autopilot : public engine::Component {
public:
    /// The route: [x, z, gear] per point, gear 0 forward and 1 reverse. [Default: empty]
    std::vector<glm::vec3> route;
    /// Speed held between points going forward. [Units: km/h] [Limit: > 0] [Default: 12]
    float cruiseKmh = 12.0f;
    /// Speed held between points in reverse. [Units: km/h] [Limit: > 0] [Default: 6]
    float reverseKmh = 6.0f;
    /// A point closer than this counts as reached, except the last. [Units: m] [Limit: > 0] [Default: 1.5]
    float reachRadius = 1.5f;
    /// The autopilot holds the keys. [Default: false]
    bool driving = false;

    // Takes the keys from the next frame on; from the start of the route.
    void Drive();
    void Stop();

    // Whether the route backs up anywhere: the level needs reverse gear.
    bool needs_reverse() const;

    // For tests and the HUD: the point being driven to, and whether the car has stopped at the end.
    size_t target_index() const { return next_; }
    bool arrived() const { return arrived_; }

    // A "SHOW ME" request drives this level from its start.
    void start() override;
    void update() override;
    void on_disable() override { release(); }
    void on_destroy() override;

private:
    void release();
    void drive_frame(engine::InputFrame& f);
    void steer_towards(float angle);
    // The stick's push for a frame of `dt` seconds towards `steer_wanted_`; too small a push
    // sets A or D in `keys` instead and returns 0.
    float steer_stick(float dt, engine::KeySet& keys) const;

    // Whether every RouteWait of point `index` has seen its box clear long enough.
    bool gap_clear(size_t index, engine::SceneObject& car);
    bool waits_at(size_t index) const;

    engine::FrameInput* input_ = nullptr;
    engine::KeySet want_;
    engine::KeySet held_;
    size_t next_ = 0;
    bool arrived_ = false;
    int gear_wait_ = 0;            // frames left after an R press before the gear is read again
    bool demo_ = false;            // driving a "SHOW ME" run
    float steer_wanted_ = 0.0f;    // "Horizontal" axis value the steering keys aim for
    bool steering_ = false;        // this frame steers (the keys are chosen when it starts)
    float longest_frame_ = 0.25f;  // the engine's own cap on a frame's game time, while we drive
    float clear_for_ = 0.0f;       // seconds the boxes of the point being waited at have been clear
};

// A gap the autopilot waits for, as a driver looks before pulling out: the car stops at route
// point `point` of the Autopilot on its parent and goes on only once no moving body (another
// car, a bus, a pedestrian: anything with a rigid body but the player's car) has been inside
// the box `size` around this object, turned with it, for `clearFor` seconds.
class RouteWait : public engine::Component {
public:
    /// Index of the route point to wait at. [Limit: >= 0] [Default: 0]
    int point = 0;
    /// The box that must be clear, centred on this object. [Units: m] [Default: (4, 3, 30)]
    glm::vec3 size{4.0f, 3.0f, 30.0f};
    /// How long the box must stay clear. [Units: s] [Limit: >= 0] [Default: 0.5]
    float clearFor = 0.5f;

    // Whether a body other than `ignore` is in the box now.
    bool occupied(const engine::Rigidbody* ignore) const;
};

// "SHOW ME" button: the level again from its start, driven by its autopilot, nothing saved.
// A level without a route leaves the button doing nothing but a warning.
class ShowMe : public engine::Component {
public:
    void Show();
};

void register_autopilot(engine::TypeRegistry& reg);

}  // namespace game
