// The colour-grading screen effect of the main camera: a film look (warmer, a little more
// contrast and colour) over the whole 3D picture. The settings switch it by enabling or
// disabling the component.
#pragma once

#include "engine/core/color.h"
#include "engine/render/screen_effect.h"

namespace engine::kit {

class ColorGrading : public ScreenEffect {
public:
    /// Brightness multiplier. [Range: 0..4] [Default: 1.05]
    float exposure = 1.05f;
    /// Contrast about mid grey; 1 unchanged. [Range: 0..3] [Default: 1.15]
    float contrast = 1.15f;
    /// Colour strength; 0 grey, 1 unchanged. [Range: 0..3] [Default: 1.25]
    float saturation = 1.25f;
    /// Tint multiplied into the picture. [Range: 0..2 per channel] [Default: (1, 0.94, 0.84) warm]
    Color colorFilter{1.0f, 0.94f, 0.84f, 1.0f};
    /// Mid-tone curve; above 1 brightens the mid tones. [Range: 0.1..4] [Default: 1]
    float gamma = 1.0f;

    void grade(ColorGrade& out) const override;
};

}  // namespace engine::kit
