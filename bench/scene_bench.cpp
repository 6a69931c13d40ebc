// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it (driven by
// a replay, and for every pack by the autopilot on its first level). And the load of each
// pack scene (parse, build every template copy, wake) against the bare parse of the same files.
//
// The pack scenes are the scenes of content/build.json that hold a level loader: a pack added
// to the build is measured with no change here (BM_Scene_PackLoad/NAME, .../PackParseOnly/NAME,
// .../PackFrame/NAME).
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
#include "engine/core/scene_object.h"
#include "engine/input/replay_file.h"
#include "engine/input/replay_input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "game/vehicle/autopilot.h"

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

void pack_load(benchmark::State& state, const std::string& scene) {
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
        if (!run || !run->start(scene)) {
            state.SkipWithError(("the " + scene + " scene did not load").c_str());
            return;
        }
        benchmark::DoNotOptimize(run->engine().scene().roots().size());
    }
}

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
void pack_parse_only(benchmark::State& state, const std::string& scene) {
    const std::string root = bench_content();
    std::vector<std::string> texts{read_file(root + "/scenes/" + scene + ".json")};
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

// One frame of a pack's first level driven by its autopilot along the level's route, into the
// bay and through the countdown; when the level ends (or after two minutes of game time) it
// starts again untimed, so every timed frame is a frame of play.
void pack_frame(benchmark::State& state, const std::string& scene) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::RuntimeOptions o;
    o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
    o.input_module = std::make_unique<engine::ScriptedInput>();
    engine::RuntimeError run_error;
    auto run = engine::Runtime::create(std::move(o), run_error);
    engine::SceneObject* finish = nullptr;
    int frames_in_level = 0;
    const auto start_level = [&] {
        // Level 0 of whichever pack this is: every selection key reads 0 on a fresh store.
        if (!run->start(scene)) return false;
        engine::SceneObject* route = run->engine().find("Level0/Route");
        auto* pilot = route ? route->get_component<game::Autopilot>() : nullptr;
        if (!pilot) return false;
        pilot->Drive();
        finish = run->engine().find("HUD/FinishMenu");
        frames_in_level = 0;
        return true;
    };
    if (!run || !start_level()) {
        state.SkipWithError(("the first level of " + scene + " did not load with a route").c_str());
        return;
    }
    int runs = 1;
    for (auto _ : state) {
        if ((finish && finish->active_self()) || ++frames_in_level > 6000) {
            state.PauseTiming();
            start_level();
            ++runs;
            state.ResumeTiming();
        }
        run->run_frame();
    }
    state.counters["runs"] = runs;
    state.counters["parked"] = run->prefs().get_int("TotalPassed");
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Whether a scene file holds a level loader of any pack (a component type "LevelLoader...").
bool holds_level_loader(const nlohmann::json& j) {
    if (j.is_object()) {
        const auto type = j.find("type");
        if (type != j.end() && type->is_string() && type->get<std::string>().rfind("LevelLoader", 0) == 0) return true;
        for (const auto& [key, value] : j.items()) {
            if (holds_level_loader(value)) return true;
        }
    } else if (j.is_array()) {
        for (const auto& e : j) {
            if (holds_level_loader(e)) return true;
        }
    }
    return false;
}

std::vector<std::string> pack_scenes() {
    const std::string root = bench_content();
    std::vector<std::string> out;
    const nlohmann::json build = nlohmann::json::parse(read_file(root + "/build.json"), nullptr, false);
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) return out;
    for (const auto& name : build["scenes"]) {
        if (!name.is_string()) continue;
        const std::string scene = name.get<std::string>();
        const nlohmann::json j = nlohmann::json::parse(read_file(root + "/scenes/" + scene + ".json"), nullptr, false);
        if (holds_level_loader(j)) out.push_back(scene);
    }
    return out;
}

// Registered when the program starts, like the BENCHMARK macros, from the build list as it is.
const bool g_pack_benchmarks = [] {
    for (const std::string& scene : pack_scenes()) {
        benchmark::RegisterBenchmark(("BM_Scene_PackLoad/" + scene).c_str(), pack_load, scene)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Scene_PackParseOnly/" + scene).c_str(), pack_parse_only, scene)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Scene_PackFrame/" + scene).c_str(), pack_frame, scene)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
