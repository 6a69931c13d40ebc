// Lights: directional (sun), point and spot lights of the forward renderer.
//
// A light shines along its object's +Z (directional and spot); a disabled component or a
// hidden object gives no light, which is how the game switches lamps and brake lights.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class Light : public Component {
public:
    enum Type : int { kDirectional = 0, kPoint = 1, kSpot = 2 };

    Light() = default;
    ~Light() override;

    /// 0 directional, 1 point, 2 spot; scene key "lightType". [Default: 1]
    int type = kPoint;
    /// Light colour. [Range: 0..1] [Default: white]
    Color color = Color::white();
    /// Brightness; 0 switches the light off without disabling it. [Range: >= 0] [Default: 1]
    float intensity = 1.0f;
    /// Reach of point and spot lights; nothing is lit beyond it. [Units: m] [Range: > 0] [Default: 10]
    float range = 10.0f;
    /// Full opening angle of a spot light's cone. [Units: degrees] [Range: 1..179] [Default: 30]
    float spotAngle = 30.0f;
    /// A directional light casts shadows where the renderer configuration draws them. [Default: true]
    bool shadows = true;

    void on_enable() override;
    void on_disable() override;

    // Every light whose component is enabled on a live object (registration order).
    static const std::vector<Light*>& all();
};

}  // namespace engine
