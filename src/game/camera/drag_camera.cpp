#include "game/camera/drag_camera.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

void DragCamera::start() {
    start_routine(find_camera());
}

engine::Routine DragCamera::find_camera() {
    co_await engine::wait_end_of_frame();
    if (!cm) {
        if (engine::SceneObject* orbit = engine().find(kOrbitCameraObject)) cm = orbit->get_component<CameraMove>();
    }
    // Without an orbit camera to drive the switch has nothing to do.
    if (!cm) set_enabled(false);
}

void DragCamera::EnableDrag(bool state) {
    if (CameraMove* camera = cm.get()) camera->canDrag = state;
}

}  // namespace game
