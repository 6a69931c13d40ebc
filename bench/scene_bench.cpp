// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it (driven by
// a replay). And the load of the pack scene (parse, build every template copy, wake) against
// the bare parse of the same files.
//
// PARKADE_BENCH_CONTENT=DIR points the load benchmarks at another content folder (to compare
// two layouts of the same pack in one build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/replay_file.h"
#include "engine/input/replay_input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace {

std::string bench_content() {
    const char* dir = std::getenv("PARKADE_BENCH_CONTENT");
    return dir && *dir ? dir : PARKADE_SOURCE_DIR "/content";
}

std::unique_ptr<engine::Runtime> level_runtime(const std::string& content) {
    engine::RuntimeOptions o;
    o.engine = {.content_dir = content, .fixed_dt = 0.02f};
    o.input_module = std::make_unique<engine::ScriptedInput>();
    engine::RuntimeError error;
    auto run = engine::Runtime::create(std::move(o), error);
    if (run) run->prefs().set_int("Levelbaslangic", 1);
    return run;
}

void BM_Scene_BaslangicLoad(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    std::unique_ptr<engine::Runtime> run;
    for (auto _ : state) {
        // Tearing the last scene down and building the modules are not part of loading this
        // one. A fresh runtime each time: its loader has read no template yet, as at the first
        // load of the pack in a game that just started.
        state.PauseTiming();
        run.reset();
        run = level_runtime(bench_content());
        state.ResumeTiming();
        if (!run || !run->start("Baslangic")) {
            state.SkipWithError("the Baslangic scene did not load");
            return;
        }
        benchmark::DoNotOptimize(run->engine().scene().roots().size());
    }
}
BENCHMARK(BM_Scene_BaslangicLoad)->Unit(benchmark::kMillisecond);

// Every template name a scene or template file names, wherever it stands.
void collect_templates(const nlohmann::json& j, std::vector<std::string>& names) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "template" && it->is_string()) names.push_back(it->get<std::string>());
            collect_templates(*it, names);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) collect_templates(e, names);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The bare baseline: nlohmann parses the files the pack scene load reads (the scene and each
// template it uses, directly or through other templates, once), nothing else.
void BM_Scene_BaslangicParseOnly(benchmark::State& state) {
    const std::string root = bench_content();
    std::vector<std::string> texts{read_file(root + "/scenes/Baslangic.json")};
    std::vector<std::string> pending, seen;
    collect_templates(nlohmann::json::parse(texts.front(), nullptr, false), pending);
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        texts.push_back(read_file(root + "/templates/" + name + ".json"));
        collect_templates(nlohmann::json::parse(texts.back(), nullptr, false), pending);
    }
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(nlohmann::json::parse(t));
    }
    state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_Scene_BaslangicParseOnly)->Unit(benchmark::kMillisecond);

// One frame of the level driven by the bundled replay of level 0: from the start line into
// the bay, through the countdown to the scored finish. When the replay ends the level starts
// again (untimed), so every timed frame is a frame of play.
void BM_Scene_BaslangicFrame(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    std::vector<engine::InputFrame> replay;
    std::string error;
    if (!engine::load_replay(PARKADE_SOURCE_DIR "/content/replays/Baslangic-0.replay", replay, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::RuntimeOptions o;
    o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
    auto replay_input = std::make_unique<engine::ReplayInput>();
    replay_input->quit_at_end = false;
    engine::ReplayInput& input = *replay_input;
    o.input_module = std::move(replay_input);
    engine::RuntimeError run_error;
    auto run = engine::Runtime::create(std::move(o), run_error);
    const auto start_level = [&] {
        run->prefs().set_int("Levelbaslangic", 1);
        run->prefs().set_int("tepubaslangic", 0);
        input.set_frames(replay);
        return run->start("Baslangic");
    };
    if (!run || !start_level()) {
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
        run->run_frame();
    }
    state.counters["replays"] = runs;
    state.counters["parked"] = run->prefs().get_int("TotalPassed");  // replays that ended with a scored finish
    // One frame is 0.02 s of game time: how many times faster than real time the level runs.
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scene_BaslangicFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
