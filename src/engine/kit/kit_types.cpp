#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/kit/color_grading.h"
#include "engine/kit/driving_kit_types.h"

namespace engine {

void register_kit_types(TypeRegistry& reg) {
    kit::register_driving_kit_types(reg);
    // Scene name "ColorGrading"; the settings screen switches it on the main camera.
    reg.add<kit::ColorGrading>("ColorGrading")
        .field("exposure", &kit::ColorGrading::exposure)
        .field("contrast", &kit::ColorGrading::contrast)
        .field("saturation", &kit::ColorGrading::saturation)
        .field("colorFilter", &kit::ColorGrading::colorFilter)
        .field("gamma", &kit::ColorGrading::gamma);
}

}  // namespace engine
