// A whole parking level simulated headless: the cost of one game frame with physics, the
// level's components and the UI layout, as the end-to-end tests and replays run it.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace {

void BM_Scene_BaslangicFrame(benchmark::State& state) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::RuntimeOptions o;
    o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
    auto scripted = std::make_unique<engine::ScriptedInput>();
    engine::ScriptedInput& input = *scripted;
    o.input_module = std::move(scripted);
    engine::RuntimeError error;
    auto run = engine::Runtime::create(std::move(o), error);
    if (!run) {
        state.SkipWithError(error.message.c_str());
        return;
    }
    run->prefs().set_int("Levelbaslangic", 1);
    if (!run->start("Baslangic")) {
        state.SkipWithError("the Baslangic scene did not load");
        return;
    }
    input.hold(engine::Key::W);  // drive down the lane
    for (int i = 0; i < 10; ++i) run->run_frame();
    for (auto _ : state) run->run_frame();
    // One frame is 0.02 s of game time: how many times faster than real time the level runs.
    state.counters["x_realtime"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Scene_BaslangicFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
