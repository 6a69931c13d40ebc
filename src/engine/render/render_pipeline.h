// Render-pipeline assets: the three renderer configurations (low, medium, high) a quality
// setting switches between. They differ in what they cost per frame: directional shadows and
// their map size, multisample anti-aliasing and the number of per-pixel lights.
//
// RenderPipelineAsset is the scene form: an object holding one configuration, which option
// panels reference ("lQuality": "Pipelines/Low") and hand to the renderer.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

struct PipelineConfig {
    std::string name;
    bool shadows = false;
    int shadow_resolution = 1024;   // texels a side
    float shadow_distance = 40.0f;  // m: side of the square around the viewer that gets shadows
    int msaa_samples = 0;           // 0 none, else 2, 4 or 8
    int pixel_light_count = 4;      // point and spot lights per camera besides the sun

    // The built-in tiers: 0 low (no shadows, no MSAA, 2 lights), 1 medium (1024 shadows over
    // 40 m, 2x, 6 lights), 2 high (2048 shadows over 60 m, 4x, 7 lights). Other values are
    // clamped.
    static const PipelineConfig& tier(int index);
};

class RenderPipelineAsset : public Component {
public:
    /// Name shown in logs and tools. [Default: "Medium"]
    std::string pipelineName = "Medium";
    /// Directional-light shadows. [Default: true]
    bool shadows = true;
    /// Shadow-map size. [Units: texels a side] [Range: 64..8192] [Default: 1024]
    int shadowResolution = 1024;
    /// Side of the square around the viewer that receives shadows. [Units: m] [Range: 1..1000] [Default: 40]
    float shadowDistance = 40.0f;
    /// Multisample anti-aliasing. [Range: 0, 2, 4, 8] [Default: 2]
    int msaaSamples = 2;
    /// Point and spot lights per camera besides the sun. [Range: 0..7] [Default: 4]
    int pixelLightCount = 4;

    PipelineConfig config() const;
};

}  // namespace engine
