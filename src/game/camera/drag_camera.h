// The switch through which the interface turns dragging of one `CameraMove` on and off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/camera/touch_orbit_camera.h"

namespace game {

// The object whose `CameraMove` the switch drives when the scene names none.
inline constexpr const char* kOrbitCameraObject = "Camera-4-Orbit";

class DragCamera : public engine::Component {
public:
    /// The camera whose drag gate this switch sets; else the one on "Camera-4-Orbit". [Default: none]
    engine::Handle<CameraMove> cm;

    void EnableDrag(bool state);

    void start() override;

private:
    engine::Routine find_camera();
};

}  // namespace game
