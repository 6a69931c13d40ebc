// A mouse-driven free camera for looking over the traffic: the left button turns it, the right
// pans it and the middle one moves it forwards and back. The offset from where the drag began
// (in fractions of the screen) sets the rate, so holding the mouse still away from that point
// keeps it moving.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class aa : public engine::Component {
public:
    /// [Units: degrees per screen per frame] [Default: 4]
    float turnSpeed = 4.0f;
    /// [Default: 4]
    float panSpeed = 4.0f;
    /// [Default: 4]
    float zoomSpeed = 4.0f;
    /// Where the current drag began, in pixels. [State]
    glm::vec2 mouseOrigin{0.0f};
    bool isPanning = false;
    bool isRotating = false;
    bool isZooming = false;

    void update() override;
};

void register_free_camera(engine::TypeRegistry& reg);

}  // namespace game
