// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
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
    engine::ScriptedInput input;
    engine::PhysicsWorld physics;
    engine::UiModule ui;
    eng.add_module(&input);
    eng.add_module(&physics);
    eng.add_module(&ui);
    if (!eng.load_build_list() || !eng.load_scene("Baslangic")) {
        state.SkipWithError("the Baslangic scene did not load");
        return;
    }
    eng.apply_pending_scene();
    input.hold(engine::Key::W);  // drive down the lane
    for (int i = 0; i < 10; ++i) eng.run_frame();
    for (auto _ : state) eng.run_frame();
    // One frame is 0.02 s of game time: how many times faster than real time the level runs.
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scene_BaslangicFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
