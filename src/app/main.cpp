// parkade: the game's command line, and a windowed or headless run of the frame loop.
#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/browser.h"
#include "app/command_line.h"
#include "app/desktop.h"
#include "app/runs_command.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/texture.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/content_tool.h"
#include "game/game_types.h"
#include "game/vehicle/play_options.h"

namespace {

using app::default_prefs_path;

// Translates the command line into what the runtime needs. `opt.content` must already be the
// folder that was found, because the engine, the input and the icon all use it.
engine::RuntimeOptions runtime_options(const app::Options& opt) {
    engine::RuntimeOptions ro;
    ro.engine.content_dir = opt.content;
    ro.engine.fixed_dt = opt.fixed_dt;
    ro.engine.seed = opt.seed;
    ro.engine.headless = opt.headless;
    ro.engine.dev = opt.dev;
    // Screenshots need pixels: a headless run then renders through SDL's offscreen driver.
    if (!opt.headless || !opt.screenshots.empty()) {
        engine::WindowOptions wo;
        if (opt.size) {
            wo.width = opt.size->first;
            wo.height = opt.size->second;
        }
        wo.fullscreen = opt.fullscreen;
        wo.offscreen = opt.headless;
        wo.vsync = !opt.headless;
        engine::ImageData icon;
        std::string icon_error;
        // A missing or unreadable icon only costs a warning; the window is still asked for without
        // one.
        if (engine::load_image(opt.content + "/icon.png", icon, icon_error)) {
            wo.icon_rgba = std::move(icon.rgba);
            wo.icon_width = icon.width;
            wo.icon_height = icon.height;
        } else {
            engine::log::warning("window icon: " + icon_error);
        }
        ro.window = wo;
    }
    // A replay ends the run by itself only when --frames is absent; otherwise the frame count
    // decides.
    ro.input = {.content_dir = opt.content,
                .record = opt.record,
                .replay = opt.replay,
                .replay_quits_at_end = !opt.frames.has_value()};
    // default_prefs_path is called only without --prefs, since it can make a folder and copy an
    // old store.
    ro.prefs_path = opt.prefs ? *opt.prefs : default_prefs_path();
    return ro;
}

int run_game(app::Options opt) {
    std::string missing;
    // Options always holds a content name, so the flag tells a folder the player demanded from the
    // default. Only without the flag are the usual places searched.
    const auto content = app::find_content(opt.content_given ? std::optional(opt.content) : std::nullopt, missing);
    if (!content) {
        std::fprintf(stderr, "parkade: %s\n", missing.c_str());
        return 1;
    }
    opt.content = *content;

    engine::LogLevel level = engine::LogLevel::Info;
    // The parser has already refused unknown level names, so no error is handled here.
    engine::log::parse_level(opt.log_level, level);
    engine::log::set_level(level);

    game::register_game_types();
    engine::RuntimeError failure;
    auto run = engine::Runtime::create(runtime_options(opt), failure);
    if (!run) {
        std::fprintf(stderr, "parkade: %s\n", engine::log::printable(failure.message).c_str());
        return failure.status;
    }
    // Both references point into `run` and must not be used once it is moved away or freed.
    engine::Engine& eng = run->engine();
    engine::Renderer& renderer = run->renderer();
    if constexpr (engine::platform::kBrowser) app::prepare_browser_run(*run);

    // The number of the final frame is not known yet, so its file is kept aside until the loop has
    // ended; numbered frames are requested before the first one runs.
    std::string last_shot;
    for (const auto& s : opt.screenshots) {
        if (s.frame == app::Screenshot::kLast) {
            last_shot = s.file;
        } else {
            renderer.request_screenshot(s.frame, s.file);
        }
    }

    const bool started = opt.scene ? run->start(*opt.scene) : run->start(0);
    if (!started) {
        std::fprintf(stderr, "parkade: cannot start: the first scene did not load\n");
        return 1;
    }

    // Frames are capped (60 a second unless the player chose otherwise), so a menu does not
    // keep the machine busy drawing frames nobody sees.
    renderer.set_target_frame_rate(game::frame_cap(run->prefs().get_int(game::kFrameCapKey)));

    if constexpr (engine::platform::kBrowser) {
        // The browser calls every frame; screenshots are the browser's own.
        app::run_in_browser(std::move(run), opt.frames);
        // Ownership has passed to the browser's loop, so this status reports only the handover,
        // not how the run ends.
        return 0;
    }

    uint64_t frames = 0;
    auto pace = std::chrono::steady_clock::now();
    while (!eng.quit_requested()) {
        // Tested before each frame: --frames 2 runs at counts 0 and 1 and stops at 2, and --frames
        // 0 runs none.
        if (opt.frames && frames >= *opt.frames) break;
        run->run_frame();
        ++frames;
        // A replay is exempt because runtime_options lets it quit at its own end.
        if (!opt.frames && opt.headless && !opt.replay && frames >= 3600) {
            // A headless run with no end would never stop; a minute of frames is plenty.
            break;
        }
        // Read again after each frame, so a cap changed during play takes effect at once.
        const int fps = renderer.target_frame_rate();
        if (run->window() && !opt.headless && fps > 0) {
            // `pace` is the moment the next frame is due. Adding to the previous due time, not to
            // the present, keeps small sleep errors from piling up. At 60 fps the step is 16666
            // microseconds: after 10 ms of work the loop sleeps about 6.7 ms.
            pace += std::chrono::microseconds(1000000 / fps);
            const auto now = std::chrono::steady_clock::now();
            if (pace > now) {
                std::this_thread::sleep_until(pace);
            } else {
                // A late frame restarts the schedule from now; otherwise one long stall would be
                // followed by a burst of frames with no wait.
                pace = now;
            }
        }
    }
    if (!last_shot.empty() && run->window()) {
        // The loop is over, so one more frame is run to take the picture from, and the request
        // names that coming frame.
        renderer.request_screenshot(eng.time().frame_count + 1, last_shot);
        run->run_frame();
    }
    // Output the run was asked for and could not write is a failed run.
    renderer.abandon_screenshots(eng.time().frame_count);
    int status = renderer.failed_screenshots() > 0 ? 1 : 0;
    std::string error;
    // A failure here sets status 1, and success leaves a status 1 from the screenshots as it is.
    if (!run->finish(error)) {
        std::fprintf(stderr, "parkade: %s\n", engine::log::printable(error).c_str());
        status = 1;
    }
    return status;
}

}  // namespace

// Exit status 2 means a bad command line. Help and version are answered before any content or
// saved progress is touched, and help wins when both are given.
int main(int argc, char** argv) {
    // The program name is dropped, so index 0 in the parser is the first word typed, where
    // sub-commands are recognised.
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options opt;
    std::string error;
    if (!app::parse_command_line(args, opt, error)) {
        std::fprintf(stderr, "parkade: %s\n", engine::log::printable(error).c_str());
        return 2;
    }
    if (opt.help || opt.version) {
        if (opt.help) {
            std::fputs(app::usage_text(), stdout);
        } else {
            std::printf("parkade %s\n", PARKADE_VERSION);
        }
        // Text that did not reach its file (a full disk, /dev/full) is a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "parkade: cannot write the output: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    // The default path is worked out even if the arguments name another store, so an old store may
    // be copied over here too.
    if (opt.prefs_command) return engine::run_prefs_command(opt.prefs_args, default_prefs_path());
    if (opt.runs_command) return app::run_runs_command(opt.runs_args, default_prefs_path());
    if (opt.content_command) {
        game::register_game_types();
        return engine::run_content_command(opt.content_args);
    }
    return run_game(opt);
}
