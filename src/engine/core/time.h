// Game clocks, sampled once per frame by the frame loop.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    /// Game speed. 0 stops game time, frame time, physics and game-time waits. [Limit: >= 0] [Default: 1]
    float time_scale = 1.0f;
    /// Physics step. [Units: s] [Limit: > 0] [Default: 0.02]
    float fixed_delta_time = 0.02f;
    /// Longest frame the game clock accepts; a longer hitch is cut to this. [Units: s]
    float maximum_delta_time = 0.25f;

    float delta_time = 0.0f;           // game seconds this frame (fixed step inside physics callbacks)
    float unscaled_delta_time = 0.0f;  // real seconds this frame
    double time = 0.0;                 // game seconds since start-up
    double fixed_time = 0.0;           // game time of the current physics step
    double realtime_since_startup = 0.0;
    double scene_load_time = 0.0;  // game time at which the active scene was loaded
    uint64_t frame_count = 0;
    bool in_fixed_step = false;

    double time_since_level_load() const { return time - scene_load_time; }
};

}  // namespace engine
