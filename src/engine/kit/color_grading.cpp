/*
 * Copies the component's public settings into the caller's grade; the filter drops the colour's
 * alpha.
 */
#include "engine/kit/color_grading.h"

namespace engine::kit {

void ColorGrading::grade(ColorGrade& out) const {
    out.exposure = exposure;
    out.contrast = contrast;
    out.saturation = saturation;
    out.filter = {colorFilter.r, colorFilter.g, colorFilter.b};
    out.gamma = gamma;
}

}  // namespace engine::kit
