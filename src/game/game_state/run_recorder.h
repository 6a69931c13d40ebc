// Records the player's run and drives the ghost of the best one. On the player's car: every
// physics step from the start of the level its pose is added to the run; when the level's
// parking manager scores a finish the run is kept (run_store.h). With the "Ghost" option on, a
// see-through copy of the car's meshes (no colliders, nothing saved) takes the pose of the
// best run's same step, so the two cars start together and the ghost drives the stored run
// step for step.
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

    void start() override;
    void fixed_update() override;

    // The level was scored: the run so far is kept (once). False when it could not be written.
    bool finish(int collisions);

    const Run& run() const { return run_; }
    std::size_t steps() const { return steps_; }
    // The ghost's root object, or nullptr without one.
    engine::SceneObject* ghost() const;
    // Why there is no ghost ("" when there is one or it is switched off).
    const std::string& ghost_problem() const { return ghost_problem_; }

private:
    engine::Routine build_ghost();
    void pose_ghost();

    Run run_;
    Run best_;
    std::size_t steps_ = 0;
    engine::ObjectRef ghost_;
    std::string ghost_problem_;
    bool finished_ = false;
    bool recording_ = false;
};

void register_run_recorder(engine::TypeRegistry& reg);

}  // namespace game
