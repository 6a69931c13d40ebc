// Simple followers: a damped chase position (zzz), a look-at turret that turns towards the
// player (asd), and a marker that sits on the player with its scale kept within 1..15
// (asdc's FollowPlayer).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class zzz : public engine::Component {
public:
    /// The object followed; the player's car (tagged "Player") when none is set. [Default: none]
    engine::ObjectRef target;
    /// Distance behind and height above the target. [Units: m] [Default: 10, 5]
    float distance = 10.0f;
    float height = 5.0f;
    /// Easing rates of height and yaw. [Units: 1/s] [Default: 2, 3]
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;

    void start() override;
    void late_update() override;
};

class asd : public engine::Component {
public:
    /// The object tagged "Player", taken at start. [State]
    engine::ObjectRef target;
    /// Turn gradually instead of at once. [Default: true]
    bool smoothRotation = true;
    /// Turning rate. [Units: 1/s] [Default: 10]
    float rotationDamping = 10.0f;
    /// Kept for scene files; the turret only turns. [Default: 3, 3, 5, true]
    float distance = 3.0f;
    float height = 3.0f;
    float damping = 5.0f;
    bool followBehind = true;

    void start() override;
    void update() override;
};

struct asdc {
    class FollowPlayer : public engine::Component {
    public:
        /// The object to sit on; the player's car (tagged "Player") when none is set. [Default: none]
        engine::ObjectRef player;
        /// Where the player was this frame. [State]
        glm::vec3 playerPos{0.0f};

        void start() override;
        void update() override;
    };
};

void register_follow_markers(engine::TypeRegistry& reg);

}  // namespace game
