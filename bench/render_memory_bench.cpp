// Memory of a game that renders every frame offscreen: the resident set after the first
// frame and after 1000 and 2000 frames of the Baslangic level (driven by its replay, then
// standing). Nothing paces an offscreen swap, so unbounded frames in flight show up here as
// growth between the counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace {

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

void BM_Render_ResidentOver2000Frames(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) {
        engine::RuntimeOptions o;
        o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
        o.window = engine::WindowOptions{.offscreen = true, .vsync = false, .icon_rgba = {}};
        auto replay = std::make_unique<engine::ReplayInput>();
        std::string error;
        if (!replay->load(PARKADE_SOURCE_DIR "/content/replays/Baslangic-0.replay", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        replay->quit_at_end = false;
        o.input_module = std::move(replay);
        engine::RuntimeError failure;
        auto run = engine::Runtime::create(std::move(o), failure);
        if (!run) {
            state.SkipWithError(failure.message.c_str());
            return;
        }
        run->prefs().set_int("Levelbaslangic", 1);
        if (!run->start("Baslangic")) {
            state.SkipWithError("the Baslangic scene did not load");
            return;
        }
        for (int frame = 1; frame <= 2000; ++frame) {
            run->run_frame();
            if (frame == 1) state.counters["rss_mb_frame1"] = resident_mb();
            if (frame == 1000) state.counters["rss_mb_frame1000"] = resident_mb();
            if (frame == 2000) state.counters["rss_mb_frame2000"] = resident_mb();
        }
    }
}
BENCHMARK(BM_Render_ResidentOver2000Frames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
