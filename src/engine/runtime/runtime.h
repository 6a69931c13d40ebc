// The runtime: one game run's engine and modules, built in one fixed order and torn down in
// the reverse one. `main`, the end-to-end tests and the benchmarks all build their runs here,
// so the order is written once:
//
//   window, input, navigation, physics, renderer, UI, audio, ads, preference store,
//   localisation,
//   scene manager, engine
//
// The engine comes last and goes first: its scenes are destroyed (with their callbacks) while
// every module they talk to is still alive, and the renderer releases its GL objects before
// the window takes the context away.
//
//   engine::RuntimeOptions o;  o.engine.content_dir = "content";  o.prefs_path = ":memory:";
//   std::string error;
//   auto run = engine::Runtime::create(std::move(o), error);   // nullptr + one line on failure
//   if (run && run->start("Baslangic")) while (!run->engine().quit_requested()) run->run_frame();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/frame_input.h"
#include "engine/input/input_setup.h"
#include "engine/kit/ads/simulated_ads.h"
#include "engine/kit/localization.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/window.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_module.h"

namespace engine {

class SdlInput;

struct RuntimeOptions {
    EngineOptions engine;
    // A window (and its GL context) for pictures; none: nothing is drawn.
    std::optional<WindowOptions> window;
    // The input module built from the command line's choices (live, recording, replay)...
    InputSetup input;
    // ...unless the caller brings its own (tests: a ReplayInput or ScriptedInput).
    std::unique_ptr<FrameInput> input_module;
    std::string prefs_path = ":memory:";
    bool load_localization = true;
};

// Why a run could not be built; the status is the process's exit status for it.
struct RuntimeError {
    int status = 1;
    std::string message;
};

class Runtime {
public:
    // nullptr with `error` set when the window or the input cannot be made.
    static std::unique_ptr<Runtime> create(RuntimeOptions options, RuntimeError& error);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& engine() { return *engine_; }
    Window* window() { return window_.get(); }
    FrameInput& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    NavWorld& nav() { return *nav_; }
    Renderer& renderer() { return *renderer_; }
    UiModule& ui() { return *ui_; }
    AudioSystem& audio() { return *audio_; }
    ads::SimulatedAds& ads() { return *ads_; }
    PrefStore& prefs() { return *prefs_; }
    Localization& localization() { return *localization_; }
    SceneManager& scenes() { return *scenes_; }

    // Reads the build list and makes the scene active now; false (logged) when either fails.
    bool start(std::string_view scene);
    bool start(int build_index);
    // One frame of the engine, with the window's size handed to live input first.
    void run_frame();
    // Ends what the run writes besides the store (a --record file); false with a one-line
    // reason when that output failed.
    bool finish(std::string& error);

private:
    Runtime() = default;
    bool activate(bool loaded);

    // Declaration order is construction order; destruction runs the other way.
    std::unique_ptr<Window> window_;
    std::unique_ptr<FrameInput> input_;
    std::unique_ptr<NavWorld> nav_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiModule> ui_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<ads::SimulatedAds> ads_;  // the simulated networks of this build
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Localization> localization_;
    std::unique_ptr<SceneManager> scenes_;  // made right after the engine, which it serves
    std::unique_ptr<Engine> engine_;
    SdlInput* live_input_ = nullptr;  // the input when it reads live devices
};

}  // namespace engine
