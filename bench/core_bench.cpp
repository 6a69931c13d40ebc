// Frame dispatch and routine resumption against the bare loops they stand on.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0.0f;
    void update() override { angle += 0.5f; }
};

void BM_Frame_Components(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.0f + 1.0f / 60.0f});
    eng.time().fixed_delta_time = 1.0f;  // no physics steps: measure update dispatch
    for (int64_t i = 0; i < state.range(0); ++i) eng.create_object("o")->add_component<Spinner>();
    eng.run_frame();
    for (auto _ : state) eng.run_frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_Components)->Arg(10000);

// The same 10,000 virtual update() calls on the same components, with no engine around them
// but with the same look-ahead fetch the engine's dispatch makes (a plain loop over scattered
// objects would do it too): the difference to BM_Frame_Components is the cost of the frame
// loop itself.
void BM_Frame_PlainLoop(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 60.0f});
    std::vector<engine::Component*> comps;
    for (int64_t i = 0; i < state.range(0); ++i) comps.push_back(eng.create_object("o")->add_component<Spinner>());
    constexpr std::size_t kAhead = 8;
    for (auto _ : state) {
        engine::Component* const* const items = comps.data();
        const std::size_t n = comps.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(items[i + kAhead]);
            items[i]->update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_PlainLoop)->Arg(10000);

class Waiter : public engine::Component {
public:
    int resumes = 0;
    engine::Routine loop() {
        for (;;) {
            co_await engine::wait_next_frame();
            ++resumes;
        }
    }
};

void BM_Routines_Resume(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 60.0f});
    eng.time().fixed_delta_time = 1.0f;
    auto* w = eng.create_object("w")->add_component<Waiter>();
    for (int64_t i = 0; i < state.range(0); ++i) w->start_routine(w->loop());
    eng.run_frame();
    for (auto _ : state) eng.run_frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Routines_Resume)->Arg(10000);

}  // namespace
