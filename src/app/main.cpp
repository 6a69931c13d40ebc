// parkade: the game's command line, and a windowed or headless run of the frame loop.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/desktop.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_setup.h"
#include "engine/input/replay_input.h"
#include "engine/input/sdl_input.h"
#include "engine/kit/localization.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/window.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_module.h"
#include "game/game_types.h"
#include "game/progression/play_options.h"

namespace {

using app::default_prefs_path;

int run_game(app::Options opt) {
    std::string missing;
    const auto content = app::find_content(opt.content_given ? std::optional(opt.content) : std::nullopt, missing);
    if (!content) {
        std::fprintf(stderr, "parkade: %s\n", missing.c_str());
        return 1;
    }
    opt.content = *content;

    engine::LogLevel level = engine::LogLevel::Info;
    engine::log::parse_level(opt.log_level, level);
    engine::log::set_level(level);

    // A headless run is for tests and servers: no sound device is tried (nor its noise logged).
    if (opt.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");

    // Screenshots need pixels: a headless run then renders through SDL's offscreen driver.
    const bool wants_pixels = !opt.headless || !opt.screenshots.empty();
    std::unique_ptr<engine::Window> window;
    if (wants_pixels) {
        engine::WindowOptions wo;
        if (opt.size) {
            wo.width = opt.size->first;
            wo.height = opt.size->second;
        }
        wo.fullscreen = opt.fullscreen;
        wo.offscreen = opt.headless;
        wo.vsync = !opt.headless;
        wo.icon = opt.content + "/icon.png";
        std::string err;
        window = engine::Window::create(wo, err);
        if (!window) {
            std::fprintf(stderr, "parkade: cannot open a window: %s\n", err.c_str());
            return 1;
        }
    }

    std::string err;
    auto input = engine::create_input({.content_dir = opt.content,
                                       .record = opt.record,
                                       .replay = opt.replay,
                                       .replay_quits_at_end = !opt.frames.has_value()},
                                      err);
    if (!input) {
        std::fprintf(stderr, "parkade: %s\n", err.c_str());
        return 2;
    }

    game::register_game_types();
    engine::PrefStore prefs(opt.prefs ? *opt.prefs : default_prefs_path());
    engine::Localization::get().load(opt.content);

    engine::EngineOptions eo;
    eo.content_dir = opt.content;
    eo.fixed_dt = opt.fixed_dt;
    eo.seed = opt.seed;
    eo.headless = opt.headless;
    eo.dev = opt.dev;
    engine::Engine eng(eo);
    eng.set_prefs(&prefs);

    // Frame order: input first, then physics steps, the 3D renderer, then the UI on top.
    engine::PhysicsWorld physics;
    engine::Renderer renderer(window.get());
    engine::UiModule ui;
    engine::AudioSystem audio;
    audio.open();
    eng.add_module(input.get());
    eng.add_module(&physics);
    eng.add_module(&renderer);  // draws the cameras; its end_frame takes screenshots and swaps
    eng.add_module(&ui);        // draws over the cameras
    eng.add_module(&audio);

    auto wire_window = [&](auto* in) {
        if (!in || !window) return;
        in->on_window_event = [&](const SDL_Event& e) { window->handle_event(e); };
    };
    if (auto* sdl = dynamic_cast<engine::SdlInput*>(input.get())) {
        wire_window(sdl);
        if (window) sdl->on_toggle_fullscreen = [&] { window->toggle_fullscreen(); };
    }
    if (auto* rep = dynamic_cast<engine::ReplayInput*>(input.get())) wire_window(rep);

    std::string last_shot;
    for (const auto& s : opt.screenshots) {
        if (s.frame == app::Screenshot::kLast) {
            last_shot = s.file;
        } else {
            renderer.request_screenshot(s.frame, s.file);
        }
    }

    if (!eng.load_build_list()) return 1;
    const bool loaded = opt.scene ? eng.load_scene(*opt.scene) : eng.load_scene(0);
    if (!loaded) {
        std::fprintf(stderr, "parkade: cannot start: the first scene did not load\n");
        return 1;
    }
    eng.apply_pending_scene();

    // Frames are capped (60 a second unless the player chose otherwise), so a menu does not
    // keep the machine busy drawing frames nobody sees.
    renderer.set_target_frame_rate(game::frame_cap(prefs.get_int(game::kFrameCapKey)));

    uint64_t frames = 0;
    auto pace = std::chrono::steady_clock::now();
    while (!eng.quit_requested()) {
        if (opt.frames && frames >= *opt.frames) break;
        if (auto* sdl = dynamic_cast<engine::SdlInput*>(input.get()); sdl && window)
            sdl->set_screen_size(window->size());
        eng.run_frame();
        ++frames;
        if (!opt.frames && opt.headless && !opt.replay && frames >= 3600) {
            // A headless run with no end would never stop; a minute of frames is plenty.
            break;
        }
        const int fps = renderer.target_frame_rate();
        if (window && !opt.headless && fps > 0) {
            pace += std::chrono::microseconds(1000000 / fps);
            const auto now = std::chrono::steady_clock::now();
            if (pace > now) {
                std::this_thread::sleep_until(pace);
            } else {
                pace = now;
            }
        }
    }
    if (!last_shot.empty() && window) {
        renderer.request_screenshot(eng.time().frame_count + 1, last_shot);
        eng.run_frame();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options opt;
    std::string error;
    if (!app::parse_command_line(args, opt, error)) {
        std::fprintf(stderr, "parkade: %s\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(app::usage_text(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("parkade %s\n", PARKADE_VERSION);
        return 0;
    }
    if (opt.prefs_command) return engine::run_prefs_command(opt.prefs_args, default_prefs_path());
    return run_game(opt);
}
