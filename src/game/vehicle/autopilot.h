// A driver for any level: follows the level's route by pressing the player's own keys.
//
// The route is a list of points [x, z, gear] in the coordinates of the object holding this
// component (gear 0 forward, 1 reverse); the last point is where the car stops. Each frame the
// autopilot looks only at what a driver sees (the car's pose, its speed and the gear shown)
// and chooses which of S and R to hold and where to push the game controller's stick for the
// next frame (steering and throttle; keys where the stick is too coarse): steering and speed
// are closed loops, so a retuned car still follows the route. While it drives, a frame counts
// at most 0.04 s of game time, so at a low frame rate a shown run plays slower instead of
// driving worse. Before a point in the other gear it
// stops at the point before and presses R. At the last point it holds the brake until the level ends.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/keys.h"

namespace engine {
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
    // -1 (A), 0 or 1 (D) for a frame of `dt` seconds, towards `steer_wanted_`.
    float steer_stick(float dt, engine::KeySet& keys) const;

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
};

// "SHOW ME" button: the level again from its start, driven by its autopilot, nothing saved.
// A level without a route leaves the button doing nothing but a warning.
class ShowMe : public engine::Component {
public:
    void Show();
};

void register_autopilot(engine::TypeRegistry& reg);

}  // namespace game
