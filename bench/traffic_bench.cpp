// Scripted traffic: 100 route followers driven by the frame loop, against the bare transform
// writes that move 100 objects the same way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/traffic/scripted/waypoint_followers.h"

namespace {

constexpr int kFollowers = 100;

std::vector<engine::ObjectRef> square_route(engine::Engine& eng, float x0, float size) {
    std::vector<engine::ObjectRef> r;
    const glm::vec3 corners[] = {{x0, 0, 0}, {x0 + size, 0, 0}, {x0 + size, 0, size}, {x0, 0, size}};
    for (const glm::vec3& c : corners) {
        engine::SceneObject* p = eng.create_object("Point");
        p->transform().set_position(c);
        r.emplace_back(p);
    }
    return r;
}

void BM_ScriptedTraffic_Followers(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 50.0f});
    eng.time().fixed_delta_time = 1.0f;  // no physics steps: the followers alone
    for (int i = 0; i < kFollowers; ++i) {
        auto* wc = eng.create_object("Car")->add_component<game::WaypointController1>();
        wc->movementSpeed = 8.0f;
        wc->waypoints = square_route(eng, static_cast<float>(i) * 30.0f, 20.0f);
    }
    eng.run_frame();
    for (auto _ : state) eng.run_frame();
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_ScriptedTraffic_Followers)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare form: each object's position and rotation written once per frame from a
// precomputed step along its route.
void BM_ScriptedTraffic_FollowersBare(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 50.0f});
    std::vector<engine::Transform*> cars;
    for (int i = 0; i < kFollowers; ++i) cars.push_back(&eng.create_object("Car")->transform());
    const glm::quat heading = engine::look_rotation({1, 0, 0});
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 0.16f, 20.0f);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            cars[i]->set_position({static_cast<float>(i) * 30.0f + x, 0.0f, 0.0f});
            cars[i]->set_rotation(heading);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_ScriptedTraffic_FollowersBare)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
