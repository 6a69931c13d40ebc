// Start-up as a player meets it: from nothing to the first finished frame of the main menu,
// with a fresh profile, offscreen at 1280x720 and one llvmpipe raster thread (bench_main.cpp),
// against its anchor in the same run: SDL up, a window with a GL 3.3 context, one cleared frame
// shown and finished. And entering a scene: the switch from the main menu to a scene's first
// finished frame, against building that scene alone plus one rendered frame of it.
//
//   parkade_bench --benchmark_filter='BM_Startup' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Wall clock (what the player waits for), a few iterations each; frames counts the frames the
// game drew before its menu appeared.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::unique_ptr<engine::Runtime> windowed_runtime(const std::string& prefs) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::RuntimeOptions o;
    o.engine.content_dir = PARKADE_SOURCE_DIR "/content";
    engine::WindowOptions w;
    w.offscreen = true;
    w.vsync = false;
    o.window = w;
    o.input_module = std::make_unique<engine::ScriptedInput>();
    o.prefs_path = prefs;
    engine::RuntimeError error;
    return engine::Runtime::create(std::move(o), error);
}

std::string fresh_profile() {
    std::string path = (std::filesystem::temp_directory_path() / "parkade-bench-startup.sqlite").string();
    std::filesystem::remove(path);
    return path;
}

void BM_Startup_MainMenu(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string prefs = fresh_profile();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        auto run = windowed_runtime(prefs);
        if (!run || !run->start(0)) {
            state.SkipWithError("the game did not start");
            return;
        }
        frames = 0;
        while (frames < 600) {
            run->run_frame();
            ++frames;
            if (run->engine().active_scene_name() == "anamenu") break;
        }
        // The first frame of the menu itself, finished.
        run->run_frame();
        glFinish();
        state.SetIterationTime(seconds_since(t0));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_Startup_MainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The anchor: a bare SDL window with a GL 3.3 core context and one cleared, shown frame.
void BM_Startup_BareWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            state.SkipWithError(SDL_GetError());
            if (window) SDL_DestroyWindow(window);
            SDL_Quit();
            return;
        }
        glViewport(0, 0, 1280, 720);
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
        state.SetIterationTime(seconds_since(t0));
        state.PauseTiming();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Startup_BareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A run of a fresh profile with the main menu up and drawn a few times (shaders compiled).
std::unique_ptr<engine::Runtime> menu_runtime() {
    auto run = windowed_runtime(fresh_profile());
    if (!run || !run->start("anamenu")) return nullptr;
    for (int i = 0; i < 5; ++i) run->run_frame();
    glFinish();
    return run;
}

// Entering a scene from the main menu: from asking for it (the load the progress screens start)
// to its first finished frame. frames: the frames drawn before the scene's own first one.
void BM_Startup_SceneFirstFrame(benchmark::State& state, const std::string& scene) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = menu_runtime();
        if (!run) {
            state.SkipWithError("the main menu did not start");
            return;
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const auto load = run->scenes().load_scene_async(scene);
        frames = 0;
        while (run->engine().active_scene_name() != scene && !load->failed && frames < 600) {
            run->run_frame();
            ++frames;
        }
        run->run_frame();
        glFinish();
        state.SetIterationTime(seconds_since(t0));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}

// Its anchor: the same run building the scene alone (the same loader, the menu's templates
// read), plus one finished frame of the scene once it runs.
void BM_Startup_SceneBuildPlusFrame(benchmark::State& state, const std::string& scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = menu_runtime();
        if (!run) {
            state.SkipWithError("the main menu did not start");
            return;
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        std::string error;
        auto built = run->scenes().loader().build_scene(PARKADE_SOURCE_DIR "/content/scenes/" + scene + ".json", scene,
                                                        run->scenes().build_index_of(scene), error);
        const double build = seconds_since(t0);
        if (!built) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        run->engine().set_pending_scene(std::move(built));
        for (int i = 0; i < 30; ++i) run->run_frame();
        glFinish();
        state.ResumeTiming();
        const auto t1 = Clock::now();
        run->run_frame();
        glFinish();
        state.SetIterationTime(build + seconds_since(t1));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}

// Registered when the program starts, like the BENCHMARK macros.
const bool g_scene_benchmarks = [] {
    for (const std::string scene : {"Baslangic", "Garage", "City"}) {
        benchmark::RegisterBenchmark(("BM_Startup_SceneFirstFrame/" + scene).c_str(), BM_Startup_SceneFirstFrame, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_Startup_SceneBuildPlusFrame/" + scene).c_str(),
                                     BM_Startup_SceneBuildPlusFrame, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    return true;
}();

}  // namespace
