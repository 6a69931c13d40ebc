#include "engine/runtime/runtime.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/input/sdl_input.h"

namespace engine {

std::unique_ptr<Runtime> Runtime::create(RuntimeOptions options, RuntimeError& error) {
    std::unique_ptr<Runtime> run(new Runtime());
    // A headless run is for tests and servers: no sound device is tried (nor its noise logged).
    if (options.engine.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (options.window) {
        std::string why;
        run->window_ = Window::create(*options.window, why);
        if (!run->window_) {
            error = {1, "cannot open a window: " + why};
            return nullptr;
        }
    }
    if (options.input_module) {
        run->input_ = std::move(options.input_module);
    } else {
        std::string why;
        run->input_ = create_input(options.input, why);
        if (!run->input_) {
            error = {2, why};
            return nullptr;
        }
    }
    run->nav_ = std::make_unique<NavWorld>();
    run->physics_ = std::make_unique<PhysicsWorld>();
    run->renderer_ = std::make_unique<Renderer>(run->window_.get());
    run->ui_ = std::make_unique<UiModule>();
    run->audio_ = std::make_unique<AudioSystem>();
    run->audio_->open();
    ads::AdSettings ad_settings;
    std::string ad_error;
    if (!ads::load_ad_settings(options.engine.content_dir + "/ads.json", ad_settings, ad_error)) {
        log::error("ads: " + ad_error + "; using the default ad settings");
    }
    run->ads_ = std::make_unique<ads::SimulatedAds>(std::move(ad_settings));
    run->prefs_ = std::make_unique<PrefStore>(options.prefs_path);
    run->localization_ = std::make_unique<Localization>();
    if (options.load_localization) run->localization_->load(options.engine.content_dir);

    run->engine_ = std::make_unique<Engine>(std::move(options.engine));
    Engine& eng = *run->engine_;
    eng.set_prefs(run->prefs_.get());
    // A damaged store set aside, or a session that saves nothing: the player reads it at start.
    if (const std::string& notice = run->prefs_->notice_for_player(); !notice.empty()) eng.tell_player(notice);
    eng.set_localization(run->localization_.get());
    // Frame order: input first, then physics steps, the 3D renderer (its end_frame takes
    // screenshots and swaps), the UI over the cameras, then sound, then adverts over it all.
    eng.add_module(run->input_.get());
    // The crowd steps before physics, so kinematic agent bodies are read at their new poses.
    eng.add_module(run->nav_.get());
    eng.add_module(run->physics_.get());
    eng.add_module(run->renderer_.get());
    eng.add_module(run->ui_.get());
    eng.add_module(run->audio_.get());
    eng.add_module(run->ads_.get());
    run->scenes_ = std::make_unique<SceneManager>(eng);
    eng.add_module(run->scenes_.get());  // last: asynchronous loads advance after the frame's input

    run->live_input_ = dynamic_cast<SdlInput*>(run->input_.get());
    if (Window* w = run->window_.get()) {
        auto forward = [w](const SDL_Event& e) { w->handle_event(e); };
        if (SdlInput* sdl = run->live_input_) {
            sdl->on_window_event = forward;
            sdl->on_toggle_fullscreen = [w] { w->toggle_fullscreen(); };
        } else if (auto* replay = dynamic_cast<ReplayInput*>(run->input_.get())) {
            replay->on_window_event = forward;
        }
    }
    return run;
}

Runtime::~Runtime() {
    // Members go in reverse order; the engine is reset first by hand only to say so here.
    engine_.reset();
}

bool Runtime::activate(bool loaded) {
    if (!loaded) return false;
    engine_->apply_pending_scene();
    return true;
}

bool Runtime::start(std::string_view scene) {
    return scenes_->load_build_list() && activate(scenes_->load_scene(scene));
}

bool Runtime::start(int build_index) {
    return scenes_->load_build_list() && activate(scenes_->load_scene(build_index));
}

void Runtime::run_frame() {
    if (window_ && live_input_) live_input_->set_screen_size(window_->size());
    engine_->run_frame();
}

bool Runtime::finish(std::string& error) {
    if (live_input_ && !live_input_->stop_recording()) {
        error = "the recording could not be written";
        return false;
    }
    return true;
}

}  // namespace engine
