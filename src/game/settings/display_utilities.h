// Small display utilities: a frame-rate cap (`fpslimit`) and a text frame-rate meter
// (`fpsmeter`); screen fitting: `ekran` letterboxes or pillarboxes a camera to a 2:1 picture,
// `fix` and `sss` force a render scale and a resolution; `testc` clicks a button from a key.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/input/keys.h"

namespace engine {
class Button;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class fpslimit : public engine::Component {
public:
    /// Frames per second the game is capped to; 0 or less is uncapped. [Units: fps] [Default: 60]
    int limit = 60;
    void awake() override;
};

class fpsmeter : public engine::Component {
public:
    /// Label showing the whole frames per second. [Default: none]
    engine::Handle<engine::Text> fpsText;
    /// Smoothed frame time. [Units: s] [Default: 0]
    float deltaTime = 0.0f;
    void update() override;
};

// On a camera: the viewport keeps a 2:1 picture with bars above and below or at the sides.
class ekran : public engine::Component {
public:
    void start() override;
    // The viewport (x, y, width, height in 0..1) that shows a 2:1 picture on a screen of this size.
    static glm::vec4 viewport_for(int width, int height);
};

class fix : public engine::Component {
public:
    void start() override;
};

class sss : public engine::Component {
public:
    void start() override;
};

class testc : public engine::Component {
public:
    /// The key that clicks the button (scenes call it "_Key"). [Default: None]
    engine::Key key = engine::Key::None;
    /// The button on this object (taken when created; the game calls it `_Button`). [State]
    engine::Handle<engine::Button> button;
    void awake() override;
    void update() override;
};

void register_display_utilities(engine::TypeRegistry& reg);

}  // namespace game
