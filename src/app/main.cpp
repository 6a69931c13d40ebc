// parkade: the game's command line, and a windowed or headless run of the frame loop.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/game_types.h"

namespace {

std::string default_prefs_path() {
    std::string path = "parkade-prefs.sqlite";
    if (char* dir = SDL_GetPrefPath("Parkade", "Parkade")) {
        path = std::string(dir) + "prefs.sqlite";
        SDL_free(dir);
    }
    return path;
}

int run_game(const app::Options& opt) {
    engine::LogLevel level = engine::LogLevel::Info;
    engine::log::parse_level(opt.log_level, level);
    engine::log::set_level(level);

    for (const char* f : {"--record", "--replay", "--fullscreen", "--size"}) {
        const bool used = (std::string(f) == "--record" && opt.record) || (std::string(f) == "--replay" && opt.replay) ||
                          (std::string(f) == "--fullscreen" && opt.fullscreen) || (std::string(f) == "--size" && opt.size);
        if (used) engine::log::warning(std::string(f) + " is not available yet in this build; ignored");
    }
    if (!opt.screenshots.empty()) engine::log::warning("--screenshot is not available yet in this build; ignored");

    game::register_game_types();
    engine::PrefStore prefs(opt.prefs ? *opt.prefs : default_prefs_path());

    engine::EngineOptions eo;
    eo.content_dir = opt.content;
    eo.fixed_dt = opt.fixed_dt;
    eo.seed = opt.seed;
    eo.headless = opt.headless;
    eo.dev = opt.dev;
    engine::Engine eng(eo);
    eng.set_prefs(&prefs);

    if (!eng.load_build_list()) return 1;
    const bool loaded = opt.scene ? eng.load_scene(*opt.scene) : eng.load_scene(0);
    if (!loaded) {
        std::fprintf(stderr, "parkade: cannot start: the first scene did not load\n");
        return 1;
    }
    eng.apply_pending_scene();

    uint64_t frames = 0;
    while (!eng.quit_requested()) {
        if (opt.frames && frames >= *opt.frames) break;
        eng.run_frame();
        ++frames;
        if (!opt.frames && opt.headless && !opt.replay) {
            // A headless run with no end would never stop; one minute of frames is plenty.
            if (frames >= 3600) break;
        }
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
