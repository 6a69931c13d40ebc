// The controls laid over a level while its best run is watched ("Best run" on a level select,
// run_recorder.h): a caption with the run's time and hits, a free camera added to the car's
// cameras (C or CAMERA steps through chase, high, orbit and free), PLAY to drive the level
// yourself and GARAGE to leave. Built from the "RunViewer" template when the watch starts.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class RunViewer : public engine::Component {
public:
    /// Shows "BEST RUN  mm:ss  N HITS". [Default: none]
    engine::Handle<engine::Text> caption;
    /// The free camera (hidden until it is the car's current camera). [Default: none]
    engine::ObjectRef freeCamera;
    /// Scene GARAGE leads to. [Default: "Garage"]
    std::string exitScene{"Garage"};

    void start() override;

    // The car's next camera (the free camera among them).
    void NextCamera();
    // The level again, driven by the player.
    void PlayLevel();
    void Exit();

    bool free_camera_added() const { return added_; }

private:
    engine::Routine JoinCameras();
    bool added_ = false;
};

void register_run_viewer(engine::TypeRegistry& reg);

}  // namespace game
