// A marked bay in the city's streets that pays the player for parking in it: the player's car
// standing still inside it, straight (either way round), for a moment earns its coins once per
// visit of the scene, with a message on the HUD. Bays need no trigger volume: each looks at the
// player's car (the object tagged "Player") itself.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class CityBay : public engine::Component {
public:
    /// Coins paid for parking here. [Limit: >= 0] [Default: 100]
    int reward = 100;
    /// How far the car's centre may stand from the bay's centre line. [Units: m] [Default: 0.45]
    float sideTolerance = 0.45f;
    /// How far the car's centre may stand from the bay's middle along it. [Units: m] [Default: 0.8]
    float lengthTolerance = 0.8f;
    /// Largest angle between the car and the bay, either way round. [Units: deg] [Default: 12]
    float maxAngle = 12.0f;
    /// The car counts as standing below this speed. [Units: m/s] [Default: 0.5]
    float maxSpeed = 0.5f;
    /// How long the car must stand in the bay. [Units: s] [Limit: >= 0] [Default: 1]
    float holdTime = 1.0f;
    /// The HUD label that tells the player about the reward. [Default: none]
    engine::Handle<engine::Text> message;
    /// How long the message stays. [Units: s] [Default: 3]
    float messageTime = 3.0f;
    /// Shown over the bay while its reward is still there. [Default: none]
    engine::ObjectRef sign;
    /// Store key of the coin balance. [Default: "Coins"]
    std::string coinsKey = "Coins";
    /// The reward was paid in this visit.
    bool claimed = false;

    void update() override;

    // Whether the player's car stands in the bay now (pose and speed; not the hold time).
    bool CarIsParked();
    // Pays the reward in one store transaction and tells the player.
    void Claim();

private:
    engine::ObjectRef car_;
    float held_ = 0.0f;
    float message_left_ = 0.0f;
    int search_in_ = 0;  // frames until the next look for the player's car
};

void register_city_bay(engine::TypeRegistry& reg);

}  // namespace game
