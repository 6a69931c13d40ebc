// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it (driven by
// a replay). And the load of the pack scene (parse, build every template copy, wake) against
// the bare parse of the same files.
//
// PARKADE_BENCH_CONTENT=DIR points the load benchmarks at another content folder (to compare
// two layouts of the same pack in one build).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_module.h"
#include "game/game_types.h"

namespace {

std::string bench_content() {
    const char* dir = std::getenv("PARKADE_BENCH_CONTENT");
    return dir && *dir ? dir : PARKADE_SOURCE_DIR "/content";
}

void BM_Scene_BaslangicLoad(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::PrefStore prefs(":memory:");
    prefs.set_int("Levelbaslangic", 1);
    struct Run {  // the modules outlive the engine, whose teardown still talks to them
        engine::ScriptedInput input;
        engine::PhysicsWorld physics;
        engine::UiModule ui;
        engine::Engine eng;
        explicit Run(engine::EngineOptions o) : eng(std::move(o)) {}
    };
    std::unique_ptr<Run> run;
    for (auto _ : state) {
        state.PauseTiming();  // tearing the last scene down is not part of loading this one
        run.reset();
        state.ResumeTiming();
        // A fresh engine each time: its loader has read no template yet, as at the first load
        // of the pack in a game that just started.
        run = std::make_unique<Run>(engine::EngineOptions{.content_dir = bench_content(), .fixed_dt = 0.02f});
        run->eng.set_prefs(&prefs);
        run->eng.add_module(&run->input);
        run->eng.add_module(&run->physics);
        run->eng.add_module(&run->ui);
        if (!run->eng.load_build_list() || !run->eng.load_scene("Baslangic")) {
            state.SkipWithError("the Baslangic scene did not load");
            return;
        }
        run->eng.apply_pending_scene();
        benchmark::DoNotOptimize(run->eng.scene().roots().size());
    }
}
BENCHMARK(BM_Scene_BaslangicLoad)->Unit(benchmark::kMillisecond);

// The bare baseline: nlohmann parses every JSON file of the content folder that the pack
// scene can use (the scene and all templates), nothing else.
void BM_Scene_BaslangicParseOnly(benchmark::State& state) {
    std::vector<std::string> texts;
    const std::string root = bench_content();
    texts.push_back(root + "/scenes/Baslangic.json");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root + "/templates")) {
        if (e.path().extension() == ".json") texts.push_back(e.path().string());
    }
    for (std::string& t : texts) {
        std::ifstream in(t);
        std::ostringstream ss;
        ss << in.rdbuf();
        t = ss.str();
    }
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(nlohmann::json::parse(t));
    }
}
BENCHMARK(BM_Scene_BaslangicParseOnly)->Unit(benchmark::kMillisecond);

// One frame of the level driven by the bundled replay of level 0: from the start line into
// the bay, through the countdown to the scored finish. When the replay ends the level starts
// again (untimed), so every timed frame is a frame of play.
void BM_Scene_BaslangicFrame(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::PrefStore prefs(":memory:");
    prefs.set_int("Levelbaslangic", 1);
    engine::ReplayInput input;
    input.quit_at_end = false;
    std::string error;
    if (!input.load(PARKADE_SOURCE_DIR "/content/replays/Baslangic-0.replay", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<engine::InputFrame> replay = input.frames();
    engine::PhysicsWorld physics;
    engine::UiModule ui;
    // Declared after the modules: the engine's teardown still talks to them.
    engine::Engine eng(engine::EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f});
    eng.set_prefs(&prefs);
    eng.add_module(&input);
    eng.add_module(&physics);
    eng.add_module(&ui);
    const auto start_level = [&] {
        prefs.set_int("tepubaslangic", 0);
        input.set_frames(replay);
        if (!eng.load_scene("Baslangic")) return false;
        eng.apply_pending_scene();
        return true;
    };
    if (!eng.load_build_list() || !start_level()) {
        state.SkipWithError("the Baslangic scene did not load");
        return;
    }
    int runs = 1;
    for (auto _ : state) {
        if (input.finished()) {
            state.PauseTiming();
            start_level();
            ++runs;
            state.ResumeTiming();
        }
        eng.run_frame();
    }
    state.counters["replays"] = runs;
    state.counters["parked"] = prefs.get_int("TotalPassed");  // replays that ended with a scored finish
    // One frame is 0.02 s of game time: how many times faster than real time the level runs.
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scene_BaslangicFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
