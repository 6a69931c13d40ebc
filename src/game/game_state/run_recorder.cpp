#include "game/game_state/run_recorder.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/game_state/demo_run.h"
#include "game/game_state/player_options.h"

namespace game {
namespace {

// Session state, never saved: which level the running scene plays.
std::string g_level_scene;
std::string g_level;

}  // namespace

void set_current_level(const std::string& scene, const std::string& level) {
    g_level_scene = scene;
    g_level = level;
}

std::string current_level(const engine::Engine& eng) {
    return g_level_scene == eng.active_scene_name() ? g_level : std::string();
}

engine::SceneObject* RunRecorder::ghost() const {
    return ghost_.get();
}

void RunRecorder::start() {
    // Only a level's run is kept (the garage's showroom car and the city drive are not runs).
    recording_ = !current_level(engine()).empty();
    if (!recording_) return;
    if (take_watch_request(engine())) {
        recording_ = false;
        // Nothing of a watched run is kept: it counts as a shown run from its first step.
        set_demo_running(engine(), true);
        watching_ = true;
        start_watching();
        return;
    }
    run_.poses.reserve(kMaxRunPoses / 8);
    if (engine().has_prefs() && options::option(engine().prefs(), options::kGhost) != 0) start_routine(build_ghost());
}

void RunRecorder::fixed_update() {
    if (watching_) {
        ++steps_;
        pose_car();
        return;
    }
    if (!recording_) return;
    if (!finished_ && run_.poses.size() < kMaxRunPoses) {
        run_.poses.push_back({transform().position(), transform().rotation()});
    }
    ++steps_;
    pose_ghost();
}

void RunRecorder::pose_ghost() {
    engine::SceneObject* g = ghost_.get();
    if (!g || best_.poses.empty()) return;
    // This step's pose; the ghost waits at the end of its run once it has parked.
    const std::size_t i = std::min(steps_ == 0 ? 0 : steps_ - 1, best_.poses.size() - 1);
    g->transform().set_position_and_rotation(best_.poses[i].position, best_.poses[i].rotation);
}

void RunRecorder::on_destroy() {
    if (watching_) set_demo_running(engine(), false);
}

void RunRecorder::pose_car() {
    if (best_.poses.empty()) return;
    // The pose the car had after this step when the run was driven (a pose is kept before each
    // step); the car stands at the run's end once it is over.
    const std::size_t i = std::min(steps_, best_.poses.size() - 1);
    transform().set_position_and_rotation(best_.poses[i].position, best_.poses[i].rotation);
}

void RunRecorder::start_watching() {
    const std::string level = current_level(engine());
    const std::string version = level_version(engine().options().content_dir, level);
    std::string problem;
    if (!RunStore::of(engine()).best(level, version, best_, problem)) {
        // The button offers only a run that is kept; one gone since is a drive like any other.
        engine::log::warning("runs: no best run of " + level + " to watch: " + problem);
        watching_ = false;
        set_demo_running(engine(), false);
        return;
    }
    if (auto* body = object().get_component<engine::Rigidbody>()) {
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
        body->set_kinematic(true);
    }
    pose_car();
    // The car's own controls have nothing to drive.
    if (engine::SceneObject* controls = engine().find_with_tag("Neon")) controls->set_active(false);
    if (!viewer.empty() && !engine().scenes().instantiate(viewer))
        engine::log::warning("runs: the viewer template \"" + viewer + "\" is missing");
    engine::log::info("runs: watching the best run of " + level + " (" + std::to_string(best_.poses.size()) +
                      " steps)");
}

engine::Routine RunRecorder::build_ghost() {
    // The car's parts are fitted during its first frame.
    co_await engine::wait_end_of_frame();
    const std::string level = current_level(engine());
    if (level.empty()) co_return;
    const std::string version = level_version(engine().options().content_dir, level);
    if (!RunStore::of(engine()).best(level, version, best_, ghost_problem_)) {
        engine::log::info("ghost: none for " + level + ": " + ghost_problem_);
        co_return;
    }
    engine::SceneObject* root = engine().create_object("Ghost");
    const engine::Transform& car = transform();
    const glm::quat to_car = glm::inverse(car.rotation());
    // A copy of what is drawn of the car, see-through and without colliders: nothing touches it.
    const auto copy = [&](const auto& self, engine::SceneObject& o) -> void {
        if (!o.active_self() || o.get_component<engine::Canvas>()) return;
        if (auto* m = o.get_component<engine::MeshRenderer>(); m && m->enabled()) {
            engine::SceneObject* part = engine().create_object(o.name(), root);
            part->transform().set_local_position(car.inverse_transform_point(o.transform().position()));
            part->transform().set_local_rotation(to_car * o.transform().rotation());
            part->transform().set_local_scale(o.transform().lossy_scale());
            auto* r = part->add_component<engine::MeshRenderer>();
            if (m->custom_mesh()) {
                r->set_custom_mesh(m->custom_mesh());
            } else {
                r->set_mesh(m->mesh_kind());
            }
            std::vector<engine::Material> materials = m->materials();
            for (engine::Material& mat : materials) mat.color.a = std::clamp(ghostAlpha, 0.0f, 1.0f);
            r->set_materials(std::move(materials));
            r->castShadows = false;
        }
        for (const auto& child : o.children()) self(self, *child);
    };
    copy(copy, object());
    ghost_ = root;
    pose_ghost();
    engine::log::info("ghost: the best run of " + level + " (" + std::to_string(best_.poses.size()) + " steps)");
}

bool RunRecorder::finish(int collisions) {
    if (finished_) return true;
    finished_ = true;
    // A "SHOW ME" run or a watched one is not the player's.
    if (demo_running(engine())) return true;
    run_.level = current_level(engine());
    if (run_.level.empty() || run_.poses.empty()) return false;
    run_.content = level_version(engine().options().content_dir, run_.level);
    run_.collisions = collisions;
    run_.seconds = static_cast<float>(run_.poses.size()) * engine().time().fixed_delta_time;
    bool best = false;
    std::string error;
    if (!RunStore::of(engine()).keep(run_, best, error)) {
        engine::log::warning("runs: this run of " + run_.level + " was not kept: " + error);
        return false;
    }
    engine::log::info("runs: kept this run of " + run_.level + (best ? " (the best so far)" : ""));
    return true;
}

void register_run_recorder(engine::TypeRegistry& reg) {
    reg.add<RunRecorder>("RunRecorder")
        .field("ghostAlpha", &RunRecorder::ghostAlpha)
        .field("viewer", &RunRecorder::viewer);
}

}  // namespace game
