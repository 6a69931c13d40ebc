// Scene-wide look: hemispheric ambient light, the gradient sky drawn behind cameras that
// clear to the sky, and optional distance fog. One per scene; the first enabled one counts.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class RenderSettings : public Component {
public:
    RenderSettings() = default;
    ~RenderSettings() override;

    /// Ambient light from above (surfaces facing up). [Range: 0..1] [Default: (0.45, 0.50, 0.58)]
    Color ambientColor{0.45f, 0.50f, 0.58f, 1.0f};
    /// Ambient light from below (surfaces facing down). [Range: 0..1] [Default: (0.22, 0.20, 0.18)]
    Color ambientGroundColor{0.22f, 0.20f, 0.18f, 1.0f};
    /// Sky colour straight up. [Range: 0..1] [Default: (0.18, 0.36, 0.70)]
    Color skyTop{0.18f, 0.36f, 0.70f, 1.0f};
    /// Sky colour at the horizon. [Range: 0..1] [Default: (0.68, 0.78, 0.88)]
    Color skyHorizon{0.68f, 0.78f, 0.88f, 1.0f};
    /// Colour below the horizon. [Range: 0..1] [Default: (0.30, 0.30, 0.30)]
    Color skyGround{0.30f, 0.30f, 0.30f, 1.0f};
    /// Distance fog on or off. [Default: false]
    bool fog = false;
    /// Fog colour. [Range: 0..1] [Default: (0.68, 0.78, 0.88)]
    Color fogColor{0.68f, 0.78f, 0.88f, 1.0f};
    /// Squared-exponential fog density. [Units: 1/m] [Range: >= 0] [Default: 0.01]
    float fogDensity = 0.01f;

    void on_enable() override;
    void on_disable() override;

    // The settings in force: the first enabled RenderSettings, else the built-in defaults.
    static const RenderSettings& current();
};

}  // namespace engine
