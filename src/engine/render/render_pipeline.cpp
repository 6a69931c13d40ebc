/*
 * Supplies renderer configurations from two sources: a fixed table picked by tier number, and the
 * values set on a RenderPipelineAsset, copied without range checks.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
const std::array<PipelineConfig, 3> kTiers = {{
    {"Low", false, 512, 40.0f, 0, 2},
    {"Medium", true, 1024, 40.0f, 2, 6},
    {"High", true, 2048, 60.0f, 4, 7},
}};
}  // namespace

const PipelineConfig& PipelineConfig::tier(int index) {
    // Index -1 gives Low and 7 gives High; the reference stays valid until exit.
    return kTiers[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(kTiers.size()) - 1))];
}

PipelineConfig RenderPipelineAsset::config() const {
    PipelineConfig c;
    c.name = pipelineName;
    c.shadows = shadows;
    c.shadow_resolution = shadowResolution;
    c.shadow_distance = shadowDistance;
    c.msaa_samples = msaaSamples;
    c.pixel_light_count = pixelLightCount;
    return c;
}

}  // namespace engine
