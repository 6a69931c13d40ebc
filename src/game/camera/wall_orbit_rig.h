// The wall-avoiding orbit camera's distance rule (`add`): it jumps in front of a wall that
// cuts the line to the car at once, and eases back out over several frames once the line is
// clear, so the car never disappears behind a wall and the view never pops outwards.
#pragma once

#include <optional>

namespace game {

struct WallOrbitDistances {
    float currentDistance = 5.0f;    // in use
    float desiredDistance = 5.0f;    // asked for by the zoom
    float correctedDistance = 5.0f;  // allowed by walls
};

// Scroll zoom: proportional to the distance, so a notch feels the same near and far.
void wall_orbit_zoom(WallOrbitDistances& d, float scroll, float dt, int zoomRate, float speedDistance,
                     float minDistance, float maxDistance);

// `wall_hit_distance` is the distance from the pivot to the wall on the line towards the
// wanted position, when the line cast hit something.
void wall_orbit_resolve(WallOrbitDistances& d, std::optional<float> wall_hit_distance, float offsetFromWall,
                        float zoomDampening, float dt, float minDistance, float maxDistance);

}  // namespace game
