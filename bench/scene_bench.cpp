// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it. The car
// is driven by the bundled replay of level 0 from the start line into the bay, through the
// countdown to the scored finish; when the replay ends the level starts again (untimed).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_module.h"
#include "game/game_types.h"

namespace {

void BM_Scene_BaslangicFrame(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::PrefStore prefs(":memory:");
    prefs.set_int("Levelbaslangic", 1);
    engine::Engine eng(engine::EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f});
    eng.set_prefs(&prefs);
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
