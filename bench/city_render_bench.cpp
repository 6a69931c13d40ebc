// Drawing and spawning the city.
//
// BM_City_Spawn200: 200 traffic cars copied from their template in one frame (built, placed,
// woken: bodies, wheels, drivers) against BM_City_Spawn200Bare, the same 200 trees of objects
// and components made by a plain loop (no file, no fields, nothing woken).
// BM_City_Unload/N: a scene of N player cars (22 mesh renderers each) unloaded, against
// BM_City_UnloadBare/N, the same trees freed in a plain loop; time per car flat in N is linear.
// BM_City_DrawFrame, BM_Level_DrawFrame: the city and the first parking level at 1280x720
// offscreen through the chase camera: the whole frame, its drawing and simulation apart, the
// draw calls and the objects they drew. Argument 1 draws this content, 0 the content the
// PARKADE_BENCH_BEFORE folder holds (an older checkout's), so a new look is measured against
// the old one in the same run:
//   git worktree add /tmp/before origin/main
//   PARKADE_BENCH_BEFORE=/tmp/before/content parkade_bench --benchmark_filter=DrawFrame
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   parkade_bench --benchmark_filter='BM_City_(Spawn|Unload|Frame)' --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"

namespace {

constexpr const char* kCar = "city/TrafficCar";

// The content the frames are drawn from: the repository's, or (argument 0 of the drawn-frame
// benchmarks) the folder PARKADE_BENCH_BEFORE names, an older checkout's content, so a change of
// look is measured before and after in one run.
std::string bench_content(bool before) {
    const char* dir = std::getenv("PARKADE_BENCH_BEFORE");
    return before && dir && *dir ? std::string(dir) : std::string(PARKADE_SOURCE_DIR "/content");
}

std::unique_ptr<engine::Runtime> city_run(bool window, const char* scene = "City", bool before = false) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    engine::RuntimeOptions o;
    o.engine = {.content_dir = bench_content(before), .fixed_dt = 0.02f};
    o.input_module = std::make_unique<engine::ScriptedInput>();
    if (window) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowOptions w;
        w.offscreen = true;
        w.vsync = false;
        w.width = 1280;
        w.height = 720;
        o.window = w;
    }
    engine::RuntimeError error;
    auto run = engine::Runtime::create(std::move(o), error);
    if (!run || !run->start(scene)) return nullptr;
    return run;
}

// Where spawned cars go: a row far from the streets, on no one's lane.
glm::vec3 slot(int i) {
    return {-400.0f + 6.0f * static_cast<float>(i % 100), 0.6f, 400.0f + 8.0f * static_cast<float>(i / 100)};
}

void BM_City_Spawn200(benchmark::State& state) {
    auto run = city_run(false);
    if (!run) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    engine::Engine& eng = run->engine();
    engine::SceneObject* parent = eng.create_object("Spawned");
    std::vector<engine::SceneObject*> cars;
    cars.reserve(200);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            cars.push_back(eng.scenes().instantiate(kCar, slot(i), glm::quat(1, 0, 0, 0), parent));
        state.PauseTiming();
        for (engine::SceneObject* c : cars) c->destroy();
        cars.clear();
        run->run_frame();
        state.ResumeTiming();
    }
    state.counters["per_car_us"] =
        benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The template's tree of objects and components, made by hand: what any copy must at least do.
std::unique_ptr<engine::SceneObject> bare_tree(const nlohmann::json& j) {
    auto o = std::make_unique<engine::SceneObject>(j.value("name", "Object"));
    if (auto it = j.find("components"); it != j.end()) {
        for (const auto& c : *it)
            o->attach_component(engine::TypeRegistry::global().create(c["type"].get<std::string>()));
    }
    if (auto it = j.find("children"); it != j.end()) {
        for (const auto& c : *it) o->add_child(bare_tree(c));
    }
    return o;
}

void BM_City_Spawn200Bare(benchmark::State& state) {
    game::register_game_types();
    engine::SceneLoader loader(PARKADE_SOURCE_DIR "/content");
    std::string error;
    const nlohmann::json* doc = loader.template_json(kCar, error);
    if (!doc) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::unique_ptr<engine::SceneObject>> cars;
    cars.reserve(200);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            cars.push_back(bare_tree(*doc));
            cars.back()->transform().set_position(slot(i));
        }
        state.PauseTiming();
        cars.clear();
        state.ResumeTiming();
    }
    state.counters["per_car_us"] =
        benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr const char* kPlayerCar = "Car";  // the player's car: 22 mesh renderers

void BM_City_Unload(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto run = city_run(false);
    if (!run) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    engine::Engine& eng = run->engine();
    for (auto _ : state) {
        state.PauseTiming();
        eng.set_pending_scene(std::make_unique<engine::Scene>("Unload", -1));
        eng.apply_pending_scene();
        for (int i = 0; i < n; ++i) eng.scenes().instantiate(kPlayerCar, slot(i), glm::quat(1, 0, 0, 0));
        eng.set_pending_scene(std::make_unique<engine::Scene>("Empty", -1));
        state.ResumeTiming();
        eng.apply_pending_scene();  // the N cars go
    }
    state.counters["per_car_us"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_City_UnloadBare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    game::register_game_types();
    engine::SceneLoader loader(PARKADE_SOURCE_DIR "/content");
    std::string error;
    const nlohmann::json* doc = loader.template_json(kPlayerCar, error);
    if (!doc) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::unique_ptr<engine::SceneObject>> cars;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) cars.push_back(bare_tree(*doc));
        state.ResumeTiming();
        cars.clear();
    }
    state.counters["per_car_us"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument: 1 this content, 0 the content PARKADE_BENCH_BEFORE names (skipped when unset).
void draw_frames(benchmark::State& state, const char* scene) {
    const bool before = state.range(0) == 0;
    if (before && !std::getenv("PARKADE_BENCH_BEFORE")) {
        state.SkipWithError("PARKADE_BENCH_BEFORE names no content to compare with");
        return;
    }
    auto run = city_run(true, scene, before);
    if (!run || !run->renderer().has_gl()) {
        state.SkipWithError("no GL context or the scene did not load");
        return;
    }
    for (int i = 0; i < 150; ++i) run->run_frame();  // traffic under way, meshes uploaded
    // A frame as the game runs it (simulation, drawing, swap), then the same picture drawn once
    // more on its own: the drawing's share. The simulation is the difference.
    engine::Engine& eng = run->engine();
    double frame = 0, render = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = clock::now();
        run->run_frame();
        glFinish();
        const auto t1 = clock::now();
        run->renderer().render(eng);
        glFinish();
        const auto t2 = clock::now();
        frame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        render += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame / frames;
    state.counters["render_ms"] = render / frames;
    state.counters["sim_ms"] = (frame - render) / frames;
    const engine::Renderer::Stats& s = run->renderer().stats();
    state.counters["draws"] = s.draw_calls;
    state.counters["objects"] = s.instances;
    state.counters["tested"] = s.tested;
    state.counters["cameras"] = s.cameras;
    state.counters["renderers"] = static_cast<double>(engine::MeshRenderer::all().size());
    state.counters["shadow_casters"] = s.shadow_casters;
    state.counters["shadow_draws"] = s.shadow_draws;
}

void BM_City_DrawFrame(benchmark::State& state) {
    draw_frames(state, "City");
}

// A parking level as a player sees it: the first level of the first pack.
void BM_Level_DrawFrame(benchmark::State& state) {
    draw_frames(state, "Baslangic");
}

}  // namespace

BENCHMARK(BM_City_Spawn200)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_City_Spawn200Bare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_City_Unload)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_City_UnloadBare)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_City_DrawFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Level_DrawFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
