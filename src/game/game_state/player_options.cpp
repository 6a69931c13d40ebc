#include "game/game_state/player_options.h"

#include <cstring>

#include "engine/prefs/pref_store.h"

namespace game::options {

int default_option(const char* key) {
    // Speed-sensitive steering and camera motion are how the game always played.
    return std::strcmp(key, kSpeedSteering) == 0 || std::strcmp(key, kCameraMotion) == 0 ? 1 : 0;
}

int option(const engine::PrefStore& prefs, const char* key) {
    return prefs.has_key(key) ? prefs.get_int(key) : default_option(key);
}

float text_scale(int text_size) {
    constexpr float kScales[] = {1.0f, 1.2f, 1.4f};
    return text_size >= 0 && text_size < 3 ? kScales[text_size] : 1.0f;
}

StateColours state_colours(bool colour_blind) {
    if (colour_blind) {
        // Blue and orange stay apart for every common kind of colour blindness, and apart in
        // grey as well (the tick and the cross tell them apart besides).
        return {{0.10f, 0.45f, 1.0f, 1.0f}, {1.0f, 0.55f, 0.0f, 1.0f}, {1.0f, 0.55f, 0.0f, 1.0f}};
    }
    return {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.7f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
}

}  // namespace game::options
