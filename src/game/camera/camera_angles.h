// Angle helpers shared by the follow cameras. Angles are in degrees.
#pragma once

namespace game {

// The cameras' pitch clamp: an angle past a full turn is brought back by one turn (only
// once: a pitch of 800 stays out of range and is then clamped), then clamped to [min, max].
// Yaw never goes through this; the orbit cameras let it wind freely.
float ClampAngle(float angle, float min, float max);

// Moves `from` towards `to` along the shorter arc by the fraction `t` (clamped to 0..1).
float lerp_angle(float from, float to, float t);

// Linear interpolation with the fraction clamped to 0..1; a fraction of 1 lands exactly on `to`.
float lerp_clamped(float from, float to, float t);

}  // namespace game
