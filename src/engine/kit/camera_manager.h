// Switches between the car's cameras: exactly one camera object shown at a time.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::kit {

class CameraManager : public Component {
public:
    /// The camera objects, in switching order. Empty at start: the cameras of the first other
    /// shown camera manager of the scene (a car spawned into a level takes the level's rig).
    std::vector<ObjectRef> cameras;
    /// next_camera() may switch. [Default: true]
    bool allowSwitching = true;
    /// The camera shown at start. [Limit: 0..cameras-1] [Default: 0]
    int currentIndex = 0;

    // Shows camera `index` and hides the others; an index outside the list changes nothing.
    void activate(int index);
    // The next camera, wrapping round; nothing while switching is forbidden.
    void next_camera();
    void set_allow_switching(bool on) { allowSwitching = on; }
    int current_index() const { return currentIndex; }

    void start() override;

private:
    void adopt_scene_cameras();
};

}  // namespace engine::kit
