// A camera's own sky: on a camera's object it replaces the scene's sky colours for that camera
// (a reflection camera copies its viewing camera's sky this way).
#pragma once

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Skybox : public Component {
public:
    /// Sky colour straight up. [Range: 0..1] [Default: (0.18, 0.36, 0.70)]
    Color skyTop{0.18f, 0.36f, 0.70f, 1.0f};
    /// Sky colour at the horizon. [Range: 0..1] [Default: (0.68, 0.78, 0.88)]
    Color skyHorizon{0.68f, 0.78f, 0.88f, 1.0f};
    /// Colour below the horizon. [Range: 0..1] [Default: (0.30, 0.30, 0.30)]
    Color skyGround{0.30f, 0.30f, 0.30f, 1.0f};

    // Takes another sky's colours (what a camera copies from the camera it follows).
    void copy_from(const Skybox& other) {
        skyTop = other.skyTop;
        skyHorizon = other.skyHorizon;
        skyGround = other.skyGround;
    }
};

}  // namespace engine
