// The player's own options beyond the genre's settings: accessibility (colour-blind-safe
// colours, camera motion, text size) and the driving assists. Saved as ints under these keys;
// a key never written reads as its default. The settings screen writes them (PrefChoice); the
// bay, the traffic lamps, the chase camera, the interface and the car read them when a scene
// starts.
#pragma once

#include "engine/core/color.h"

namespace engine {
class PrefStore;
}

namespace game::options {

// 1: blue and orange instead of green and red, and the bay's state also as a tick or a cross.
inline constexpr const char* kColourBlind = "ColourBlind";
// 0: the chase camera keeps its field of view instead of widening with speed.
inline constexpr const char* kCameraMotion = "CameraMotion";
// 0 normal, 1 large, 2 largest: the letters of the HUD and the menus.
inline constexpr const char* kTextSize = "TextSize";
// 1: steering eases off with speed (as it always has); 0: full lock at any speed.
inline constexpr const char* kSpeedSteering = "SpeedSteering";
// 1: reversing with a trailer, the player steers the trailer and the car follows.
inline constexpr const char* kTrailerAssist = "TrailerAssist";
// 1: the predicted paths of the wheels are drawn on the ground for the current steering.
inline constexpr const char* kParkingGuide = "ParkingGuide";
// 1: a ghost of the best run of the level drives beside the player.
inline constexpr const char* kGhost = "Ghost";
// 1: the render scale and then the quality band are lowered while frames are too slow, and
// raised again when they fit (off by default: it moves the chosen quality level).
inline constexpr const char* kAutoQuality = "AutoQuality";
// Index of the scale of the 3D picture: 0 100%, 1 85%, 2 70%, 3 50% (the interface stays sharp).
inline constexpr const char* kRenderScale = "RenderScale";

// The saved value of `key`, or the option's default when the player never chose.
int option(const engine::PrefStore& prefs, const char* key);
int default_option(const char* key);

// The multiplier of the letters for a "TextSize" value (out of range reads as normal).
float text_scale(int text_size);

// Colours of a state that is good (parked, go) or not yet (almost, stop), safe or not.
struct StateColours {
    engine::Color good;
    engine::Color almost;
    engine::Color stop;
};
StateColours state_colours(bool colour_blind);

}  // namespace game::options
