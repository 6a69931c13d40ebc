/*
 * Drives the overlay of a best-run watch. A routine launched from start() waits out the frame,
 * then fills the caption from the recorder and appends the free camera to the cameras of the
 * object tagged "Player". The camera button looks the car up on each press, so no pointer to it is
 * kept; replay and exit go through the scene-change helpers, which also restore normal game speed.
 */
#include "game/progression/run_viewer.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/camera_manager.h"
#include "engine/ui/widgets.h"
#include "game/game_state/run_recorder.h"
#include "game/game_state/time_text.h"
#include "game/progression/scene_change.h"

namespace game {
namespace {

engine::kit::CameraManager* car_cameras(engine::Engine& eng) {
    engine::SceneObject* car = eng.find_with_tag("Player");
    return car ? car->get_component<engine::kit::CameraManager>() : nullptr;
}

}  // namespace

void RunViewer::start() {
    start_routine(JoinCameras());
}

engine::Routine RunViewer::JoinCameras() {
    // The car's camera manager takes the level's cameras at its own start.
    co_await engine::wait_end_of_frame();
    // Without a recorder or a caption the label keeps its text, and the camera is still joined
    // below.
    if (const RunRecorder* recorder = engine().find_first<RunRecorder>(); recorder && caption) {
        const Run& run = recorder->best();
        // Flooring before the split keeps minutes and seconds in step: 125.7 s becomes 125, then 2
        // and 5.
        const float whole = std::floor(run.seconds);
        caption.get()->text = "BEST RUN  " + padded_clock_text(std::floor(whole / 60.0f), std::fmod(whole, 60.0f)) +
                              "  " + std::to_string(run.collisions) + (run.collisions == 1 ? " HIT" : " HITS");
    }
    engine::kit::CameraManager* cams = car_cameras(engine());
    if (!cams || !freeCamera) {
        engine::log::warning("RunViewer: no car cameras to add the free camera to");
        co_return;
    }
    cams->cameras.push_back(freeCamera);
    // Reached only once the camera is in the list, so free_camera_added() stays false after the
    // warning above.
    added_ = true;
}

void RunViewer::NextCamera() {
    if (engine::kit::CameraManager* cams = car_cameras(engine())) cams->next_camera();
}

void RunViewer::PlayLevel() {
    reload_active_scene(engine());
}

void RunViewer::Exit() {
    change_scene(engine(), exitScene);
}

void register_run_viewer(engine::TypeRegistry& reg) {
    reg.add<RunViewer>("RunViewer")
        .field("caption", &RunViewer::caption)
        .field("freeCamera", &RunViewer::freeCamera)
        .field("exitScene", &RunViewer::exitScene)
        .op("NextCamera", &RunViewer::NextCamera)
        .op("PlayLevel", &RunViewer::PlayLevel)
        .op("Exit", &RunViewer::Exit);
}

}  // namespace game
