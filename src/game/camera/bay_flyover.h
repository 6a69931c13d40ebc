// The opening shot of a level whose bay the car's camera cannot see at the start (the bay
// behind the car or round a corner): a camera of its own starts over the bay, holds there,
// then glides to where the car's camera stands and hands over. Any key, click, touch or pad
// button ends it at once, so a player who knows the level loses nothing.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class BayFlyover : public engine::Component {
public:
    /// What the shot opens on; the object named "Bay" beside this one when none is set.
    /// [Default: none]
    engine::ObjectRef bay;
    /// Seconds over the bay before the glide. [Units: s] [Limit: >= 0] [Default: 1.2]
    float hold = 1.2f;
    /// Seconds of the glide to the car's camera. [Units: s] [Limit: > 0] [Default: 1.8]
    float glide = 1.8f;
    /// Height of the opening view above the bay. [Units: m] [Limit: >= 0] [Default: 11]
    float height = 11.0f;
    /// Distance of the opening view from the bay, on the side of the car. [Units: m] [Limit: >= 0]
    /// [Default: 9]
    float back = 9.0f;
    /// Seconds since the shot began. [Units: s] [State]
    float elapsed = 0.0f;

    void start() override;
    void late_update() override;
    void on_gui() override;
    // Ends the shot: the car's camera shows at once.
    void Skip();

private:
    // The car's camera this frame: the one its camera manager shows, or nullptr.
    engine::SceneObject* car_camera() const;
    bool player_acted() const;

    glm::vec3 open_position_{0.0f};
    glm::quat open_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

void register_bay_flyover(engine::TypeRegistry& reg);

}  // namespace game
