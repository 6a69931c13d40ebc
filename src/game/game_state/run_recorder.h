// Records the player's run and drives the ghost of the best one. On the player's car: every
// physics step from the start of the level its pose is added to the run; when the level's
// parking manager scores a finish the run is kept (run_store.h). With the "Ghost" option on, a
// see-through copy of the car's meshes (no colliders, nothing saved) takes the pose of the
// best run's same step, so the two cars start together and the ghost drives the stored run
// step for step.
//
// A watched run ("Best run" on a level select, demo_run.h) drives the car itself: the car's
// body turns kinematic and takes the best run's pose at every step, nothing of the run is
// saved, and the `viewer` template goes over the level (its cameras and buttons, run_viewer.h).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/game_state/run_store.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// The level being played, told by the level's parking manager when it starts: "Baslangic/3"
// in the scene `scene`. A scene without a manager (the city) has no level.
void set_current_level(const std::string& scene, const std::string& level);
std::string current_level(const engine::Engine& eng);

class RunRecorder : public engine::Component {
public:
    /// Opacity of the ghost car. [Limit: 0..1] [Default: 0.35]
    float ghostAlpha = 0.35f;
    /// Template laid over a level while its best run is watched. [Default: "RunViewer"]
    std::string viewer{"RunViewer"};

    void start() override;
    void fixed_update() override;
    void on_destroy() override;

    // The level was scored: the run so far is kept (once). False when it could not be written.
    bool finish(int collisions);

    const Run& run() const { return run_; }
    std::size_t steps() const { return steps_; }
    // The ghost's root object, or nullptr without one.
    engine::SceneObject* ghost() const;
    // Why there is no ghost ("" when there is one or it is switched off).
    const std::string& ghost_problem() const { return ghost_problem_; }

    // The best run drives the car (a watched run), and that run.
    bool watching() const { return watching_; }
    const Run& best() const { return best_; }

private:
    engine::Routine build_ghost();
    void pose_ghost();
    void start_watching();
    void pose_car();

    Run run_;
    Run best_;
    std::size_t steps_ = 0;
    engine::ObjectRef ghost_;
    std::string ghost_problem_;
    bool finished_ = false;
    bool recording_ = false;
    bool watching_ = false;
};

void register_run_recorder(engine::TypeRegistry& reg);

}  // namespace game
