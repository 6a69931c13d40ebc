/*
 * Keeps one camera object of a list active and the others inactive. When its own list is empty,
 * start copies that of the first other manager found to have one; it then activates the stored
 * index, or 0 if that is out of range, and next_camera steps on from there.
 */
#include "engine/kit/camera_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine::kit {

void CameraManager::start() {
    if (cameras.empty()) adopt_scene_cameras();
    if (!cameras.empty())
        activate(currentIndex >= 0 && currentIndex < static_cast<int>(cameras.size()) ? currentIndex : 0);
}

void CameraManager::adopt_scene_cameras() {
    std::vector<CameraManager*> managers;
    engine().find_all(managers);
    for (CameraManager* m : managers) {
        if (m == this || m->cameras.empty()) continue;
        cameras = m->cameras;
        currentIndex = m->currentIndex;
        return;
    }
}

// A bad index logs a warning and leaves the shown camera as it is.
void CameraManager::activate(int index) {
    if (index < 0 || index >= static_cast<int>(cameras.size())) {
        log::warning("CameraManager on '" + object().path() + "': no camera " + std::to_string(index));
        return;
    }
    currentIndex = index;
    // Hide first, then show: two entries naming the same object end up shown.
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (static_cast<int>(i) == index) continue;
        if (SceneObject* c = cameras[i].get()) c->set_active(false);
    }
    if (SceneObject* c = cameras[static_cast<size_t>(index)].get()) c->set_active(true);
}

// Wraps round: with three cameras, index 2 leads to (2 + 1) % 3 = 0.
void CameraManager::next_camera() {
    if (!allowSwitching || cameras.empty()) return;
    activate((currentIndex + 1) % static_cast<int>(cameras.size()));
}

}  // namespace engine::kit
