#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/kit/color_grading.h"
#include "engine/kit/driving_kit_types.h"
#include "engine/kit/walk_bob.h"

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
    reg.add<kit::WalkBob>("WalkBob")
        .field("figure", &kit::WalkBob::figure)
        .field("stride", &kit::WalkBob::stride)
        .unit("m")
        .at_least(0.001)
        .field("lift", &kit::WalkBob::lift)
        .unit("m")
        .at_least(0)
        .field("rock", &kit::WalkBob::rock)
        .unit("deg")
        .at_least(0);
}

}  // namespace engine
