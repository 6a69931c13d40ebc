// The frame-rate overlay: a label at the top left of the screen with the smoothed frame time
// and rate, e.g. "16.7 ms (60 fps)". The settings add it to the main camera's object.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class FPS : public engine::Component {
public:
    /// Smoothed frame time (moving average, one tenth of each new frame). [Units: s] [Default: 0]
    float deltaTime = 0.0f;
    /// Text colour. [Default: white]
    engine::Color color = engine::Color::white();

    void update() override;
    void on_gui() override;

    // "{0:0.0} ms ({1:0.} fps)" for a smoothed frame time in seconds.
    static std::string format(float delta_time);
};

void register_fps(engine::TypeRegistry& reg);

}  // namespace game
