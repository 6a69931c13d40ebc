// The engine: frame loop, clocks, routines, the active scene and the objects that survive
// scene changes, the modules (physics, renderer, input, audio, scene manager) that plug into
// the frame, and the services a component reaches through `engine()`. Scene files, loads and
// templates live in engine/scene (SceneManager); the runtime (engine/runtime) wires it all.
//
// One frame, in order:
//   1. modules poll input
//   2. pending starts; fixed steps while the accumulator holds a step: fixed_update,
//      modules' physics step (trigger and contact events), routines waiting for the step
//   3. pending starts; update; routines whose wait is over; late_update
//   4. modules render (will-render, cameras, UI, on_gui)
//   5. routines waiting for the end of the frame; deferred destroys; a requested scene change
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

class PrefStore;
class SceneLoader;
class Engine;
class Input;
class PhysicsWorld;
class NavWorld;
class Renderer;
class UiModule;
class AudioSystem;
class Localization;
class SceneManager;
struct Services;
namespace ads {
class AdServices;
}

// A subsystem that takes part in every frame.
class EngineModule {
public:
    EngineModule() = default;
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;
    // A module that dies before its engine leaves it (and its service slot) first.
    virtual ~EngineModule();
    // Added to an engine: the module puts itself in its service slot, if it is a service.
    virtual void attach(Services&) {}
    virtual void begin_frame(Engine&) {}
    virtual void physics_step(Engine&, float /*dt*/) {}
    virtual void render(Engine&) {}
    virtual void end_frame(Engine&) {}
    // The active scene was replaced (old scene already destroyed).
    virtual void scene_changed(Engine&) {}
    // Something full-screen (an advert) is over the game: the UI takes no pointer input.
    virtual bool covers_screen() const { return false; }
    // Pixels a strip (a banner) takes at the top and bottom edge of a screen of `screen`
    // pixels; canvases that keep clear of banners lay out between them.
    struct Edges {
        float top = 0.0f;
        float bottom = 0.0f;
    };
    virtual Edges reserved_edges(glm::vec2 /*screen*/) const { return {}; }

protected:
    // The engine this module was added to, or nullptr.
    Engine* attached_engine() const { return engine_; }

private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

// The services of a game run, reached from any component as `engine().input()` and so on.
// The runtime (engine/runtime) wires them; a module fills its own slot when it is added.
struct Services {
    Input* input = nullptr;
    PhysicsWorld* physics = nullptr;
    NavWorld* nav = nullptr;
    Renderer* renderer = nullptr;
    UiModule* ui = nullptr;
    AudioSystem* audio = nullptr;
    PrefStore* prefs = nullptr;
    Localization* localization = nullptr;
    ads::AdServices* ads = nullptr;
    SceneManager* scenes = nullptr;
};

struct EngineOptions {
    std::string content_dir = "content";
    std::optional<float> fixed_dt;  // every frame advances game time by exactly this
    uint64_t seed = 1;
    bool headless = true;
    bool dev = false;  // developer keys act
};

// An asynchronous scene load. Progress is 0.9 once the scene is built (the scene manager
// builds it when the load starts); with activation held back it stays at 0.9 and never
// reports done.
struct AsyncLoad {
    float progress = 0.0f;
    bool is_done = false;
    bool allow_scene_activation = true;
    bool failed = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    bool dev() const { return options_.dev; }

    // Services ------------------------------------------------------------------------------
    // The input of this frame; with no input module, an idle device that reports nothing.
    Input& input() const;
    // The sound module; with none, a silent stand-in that still keeps the pause and mixer.
    AudioSystem& audio() const;
    // The text lookup of the current language; with none set, the process-wide table.
    Localization& localization() const;
    // The build list, scene loads and template copies (engine/scene); an engine that was given
    // none makes its own on first use.
    SceneManager& scenes();
    // Modules a run may lack (headless, tools): nullptr when absent.
    PhysicsWorld* physics() const { return services_.physics; }
    NavWorld* nav() const { return services_.nav; }
    Renderer* renderer() const { return services_.renderer; }
    UiModule* ui() const { return services_.ui; }
    ads::AdServices* ads() const { return services_.ads; }
    const Services& services() const { return services_; }
    // For tools and tests that drive a module by hand instead of through the frame.
    Services& services() { return services_; }
    void set_localization(Localization* table) { services_.localization = table; }

    // The preference store (not owned). Game code reads and writes saved state here.
    PrefStore& prefs();
    bool has_prefs() const { return services_.prefs != nullptr; }
    void set_prefs(PrefStore* store) { services_.prefs = store; }

    // A one-line message for the player about their saved progress (a save that failed, saved
    // data set aside): logged, and drawn by the UI over every scene for kNoticeSeconds of real
    // time. A newer message replaces the one showing.
    static constexpr double kNoticeSeconds = 6.0;
    void tell_player(std::string text);
    // The message showing now, or empty.
    const std::string& player_notice() const;

    // Modules (not owned), in frame order of registration.
    void add_module(EngineModule* m);
    void remove_module(EngineModule* m);
    bool screen_covered() const {
        for (EngineModule* m : modules_) {
            if (m->covers_screen()) return true;
        }
        return false;
    }
    // The widest strips any module takes at the top and bottom of the screen.
    EngineModule::Edges reserved_edges(glm::vec2 screen) const {
        EngineModule::Edges e;
        for (EngineModule* m : modules_) {
            const EngineModule::Edges own = m->reserved_edges(screen);
            e.top = std::max(e.top, own.top);
            e.bottom = std::max(e.bottom, own.bottom);
        }
        return e;
    }

    // Frame loop -----------------------------------------------------------------------------
    void run_frame();
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Scenes ---------------------------------------------------------------------------------
    Scene& scene() { return *active_; }
    Scene& persistent() { return *persistent_; }
    const std::string& active_scene_name() const { return active_->name(); }
    int active_scene_index() const { return active_->build_index(); }
    // A built scene that replaces the active one at the end of this frame (the scene manager
    // hands its loads over here).
    void set_pending_scene(std::unique_ptr<Scene> next) { pending_scene_ = std::move(next); }
    bool has_pending_scene() const { return pending_scene_ != nullptr; }
    // Activates a pending load now instead of at the end of the frame (start-up).
    void apply_pending_scene();

    // The object survives scene changes (moved to the persistent scene as a root).
    void dont_destroy_on_load(SceneObject* obj);

    // Objects --------------------------------------------------------------------------------
    SceneObject* create_object(std::string name, SceneObject* parent = nullptr);
    // Runs callbacks for an object tree built outside a scene load (instantiate does this).
    void activate_tree(SceneObject& obj);

    // Lookups over the active and persistent scenes; hidden objects are skipped.
    SceneObject* find_with_tag(std::string_view tag) const;
    void find_all_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const;
    SceneObject* find(std::string_view name_or_path) const;
    template <class T>
    T* find_first(bool include_hidden = false) const {
        T* found = nullptr;
        for (Scene* s : {active_.get(), persistent_.get()}) {
            for (const auto& r : s->roots()) {
                found = r->get_component_in_children<T>(include_hidden);
                if (found) return found;
            }
        }
        return nullptr;
    }
    template <class T>
    void find_all(std::vector<T*>& out, bool include_hidden = false) const {
        for (Scene* s : {active_.get(), persistent_.get()}) {
            for (const auto& r : s->roots()) r->get_components_in_children<T>(out, include_hidden);
        }
    }

    // Dispatch (used by modules) ---------------------------------------------------------
    void dispatch_on_gui();

    // Internals used by SceneObject and Component.
    void component_went_live(Component* c);
    void component_enabled(Component* c);
    void queue_destroy(SceneObject* o);
    void queue_destroy(Component* c);

private:
    friend class EngineModule;
    void sample_clock();
    void run_starts();
    void dispatch(std::vector<Component*>& list, uint32_t flag, void (Component::*fn)());
    void flush_destroys();
    void compact_lists();
    void swap_in(std::unique_ptr<Scene> next);
    void destroy_now(SceneObject& o);

    EngineOptions options_;
    Time time_;
    Scheduler scheduler_;
    Random random_;
    void module_gone(EngineModule* m);
    void rewire_module_services();

    Services services_;
    std::vector<EngineModule*> modules_;
    std::unique_ptr<EngineModule> own_scenes_;  // the scene manager made on first use, if none was added
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> pending_scene_;

    std::vector<Component*> updaters_, late_updaters_, fixed_updaters_, gui_, starts_;
    std::vector<SceneObject*> destroy_objects_;
    std::vector<Component*> destroy_components_;
    bool lists_dirty_ = false;
    double accumulator_ = 0.0;
    bool quit_requested_ = false;
    std::string notice_;
    double notice_until_ = 0.0;  // realtime_since_startup at which the notice goes
    std::chrono::steady_clock::time_point last_clock_;
    bool clock_started_ = false;
};

}  // namespace engine
