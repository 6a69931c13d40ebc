// Reversing a trailer the easy way: the player steers the trailer and the assist steers the
// car. Backwards a trailer folds away from the line unless the car keeps catching it; the
// assist turns the steering input into the angle the trailer should make with the car (left
// or right of straight, up to kMaxAskedHitchDeg) and steers the car to hold that angle, so
// with the input centred the trailer backs up straight. Past kJackKnifeDeg the trailer can no
// longer be brought back by reversing: the player is told to pull forwards.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Trailer;

inline constexpr float kMaxAskedHitchDeg = 30.0f;
inline constexpr float kJackKnifeDeg = 45.0f;

// The car's steering (-1..1, positive right) for a wanted trailer input (-1..1, positive: the
// trailer's rear swings right) at hitch angle `hitch_deg` (car heading minus trailer heading,
// positive clockwise from above). `wheelbase`, `trailer_length` (hitch to trailer axle) and
// `hitch_offset` (rear axle to hitch) in metres; `max_steer_deg` the car's full lock.
float trailer_assist_steer(float trailer_input, float hitch_deg, float wheelbase, float trailer_length,
                           float hitch_offset, float max_steer_deg);
bool jack_knifed(float hitch_deg);

// The jack-knife warning as it is drawn on a screen of `screen` pixels: one line at 26 px where
// it fits, else split after "JACK-KNIFE:" and both lines made smaller until they fit (never
// below 11 px), 40 px in from the left (less on a narrow screen) and a little over a quarter
// of the way down, clear of the top bar and the objective.
struct WarningLine {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;  // from the top of the screen
    int size = 26;
};
std::vector<WarningLine> jack_knife_warning(glm::vec2 screen);
inline constexpr const char* kJackKnifeWarning = "JACK-KNIFE: PULL FORWARDS TO STRAIGHTEN THE TRAILER";

// On the player's car: while the "TrailerAssist" option is on, a trailer is coupled and the car
// reverses, the steering the player gives is the trailer's and the car's is the assist's.
class TrailerAssist : public engine::Component {
public:
    /// Distance from the car's hitch to the trailer's axle. [Units: m] [Limit: > 0] [Default: 3]
    float trailerLength = 3.0f;
    /// The car's wheelbase. [Units: m] [Limit: > 0] [Default: 2.6]
    float wheelbase = 2.6f;
    /// Distance from the car's rear axle back to its hitch. [Units: m] [Limit: >= 0] [Default: 1]
    float hitchOffset = 1.0f;

    void start() override;
    void on_gui() override;

    // The steering to send to the car for the player's `steer` while driving `reversing`.
    float steer(float steer, bool reversing);
    bool warning() const { return warning_; }
    // Car heading minus trailer heading, or 0 with no trailer coupled.
    float hitch_angle() const;

private:
    Trailer* coupled() const;
    bool on_ = false;
    bool warning_ = false;
};

void register_trailer_assist(engine::TypeRegistry& reg);

}  // namespace game
