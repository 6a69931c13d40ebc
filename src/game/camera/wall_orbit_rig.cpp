/*
 * Computes the zoom and wall response of an orbit camera as plain arithmetic on three distances.
 * Zoom changes the desired distance; resolve then derives the corrected distance from it or from a
 * wall hit, and moves the current distance towards that. Call zoom first, since resolve starts
 * from its result.
 */
#include "game/camera/wall_orbit_rig.h"

#include <algorithm>
#include <cmath>

#include "game/camera/camera_angles.h"

namespace game {

namespace {
float clamp_distance(float v, float lo, float hi) {
    // The lower limit is applied last, so it wins if the limits are crossed.
    return std::max(lo, std::min(v, hi));
}
}  // namespace

void wall_orbit_zoom(WallOrbitDistances& d, float scroll, float dt, int zoomRate, float speedDistance,
                     float minDistance, float maxDistance) {
    // The step grows with the distance: at 5, with scroll 0.1, dt 0.02, rate 40 and factor 5, it
    // is 2, leaving 3.
    d.desiredDistance -= scroll * dt * static_cast<float>(zoomRate) * std::abs(d.desiredDistance) * speedDistance;
    d.desiredDistance = clamp_distance(d.desiredDistance, minDistance, maxDistance);
}

void wall_orbit_resolve(WallOrbitDistances& d, std::optional<float> wall_hit_distance, float offsetFromWall,
                        float zoomDampening, float dt, float minDistance, float maxDistance) {
    d.correctedDistance = d.desiredDistance;
    const float ease = dt * zoomDampening;
    if (wall_hit_distance) {
        d.correctedDistance = *wall_hit_distance - offsetFromWall;
        // Inwards is immediate, outwards is eased. From 5, a wall at 3 with offset 0.1 sets 2.9 at
        // once; if the wall is then at 4, an ease of 0.1 moves 2.9 towards 3.9, reaching 3.0.
        if (d.correctedDistance > d.currentDistance) {
            d.currentDistance = lerp_clamped(d.currentDistance, d.correctedDistance, ease);
        } else {
            d.currentDistance = d.correctedDistance;
        }
    } else {
        d.currentDistance = lerp_clamped(d.currentDistance, d.correctedDistance, ease);
    }
    d.currentDistance = clamp_distance(d.currentDistance, minDistance, maxDistance);
}

}  // namespace game
