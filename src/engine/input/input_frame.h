// One frame of raw input, as a device produced it: what every Input query of that frame reads.
//
// Live play builds one per frame from SDL events; --record writes them to a file; --replay and
// tests feed them back. Axes are not stored: they are recomputed from keys, mouse, touches and
// stick with the frame's `dt`, so a replayed frame list reproduces the same axis values.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/keys.h"

namespace engine {

struct InputFrame {
    // Real seconds the frame lasted; drives the smoothing of key axes. [Units: s] [Limit: >= 0]
    float dt = 0.0f;
    // Pixels of the window or offscreen target; touch and mouse positions are in this space.
    glm::ivec2 screen_size{1280, 720};

    KeySet keys;       // held at the end of the frame
    KeySet keys_down;  // went down during the frame (a tap inside one frame is down and up)
    KeySet keys_up;    // went up during the frame

    glm::vec2 mouse_position{0.0f};  // pixels, origin bottom-left
    glm::vec2 mouse_delta{0.0f};     // pixels moved this frame, +y up
    float wheel = 0.0f;              // wheel notches this frame, + away from the player
    uint8_t mouse_buttons = 0;       // held; bit 0 left, bit 1 right, bit 2 middle
    uint8_t mouse_down = 0;          // went down this frame, same bits
    uint8_t mouse_up = 0;            // went up this frame, same bits

    // Touches of the frame in finger order (on desktop the mouse stands in as finger 0).
    std::vector<Touch> touches;

    // Device tilt in units of g; lying flat reads (0, 0, -1).
    glm::vec3 acceleration{0.0f, 0.0f, -1.0f};

    glm::vec2 stick{0.0f};     // game-controller left stick, -1..1, +x right, +y forward
    uint32_t pad_buttons = 0;  // held, bit per PadButton
    uint32_t pad_down = 0;     // went down this frame
    uint32_t pad_up = 0;       // went up this frame

    bool focus_lost = false;  // the window lost the keyboard focus this frame (another window came up)

    bool operator==(const InputFrame& o) const;
};

// At most this many touches are kept per frame (phones report ten at most).
inline constexpr size_t kMaxTouches = 16;

}  // namespace engine
