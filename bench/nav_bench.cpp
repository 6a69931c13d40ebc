// The crowd of a city's road network: one step of NavWorld (holds, the dtCrowd update and the
// pose write-back of every agent) against bare dtCrowd updates of the same agents on the same
// mesh; and what the mesh costs to bake and to load from its cache.
//
// The city is a grid of blocks: roads between them, pavements around them.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"

namespace {

using namespace engine;

constexpr int kBlocks = 8;
constexpr float kBlock = 6.0f;  // block pitch
constexpr float kRoad = 1.2f;
constexpr float kSpan = kBlocks * kBlock;

void build_city(Engine& eng) {
    auto add = [&](glm::vec3 at, glm::vec2 size, NavArea area) {
        SceneObject* o = eng.create_object("Surface");
        o->transform().set_position(at);
        auto* s = o->add_component<NavSurface>();
        s->size = size;
        s->surface = area;
    };
    for (int i = 0; i <= kBlocks; ++i) {
        const float c = i * kBlock;
        add({c, 0, kSpan / 2}, {kRoad, kSpan + kRoad}, NavArea::Road);
        add({kSpan / 2, 0, c}, {kSpan + kRoad, kRoad}, NavArea::Road);
    }
    for (int x = 0; x < kBlocks; ++x) {
        for (int z = 0; z < kBlocks; ++z) {
            add({x * kBlock + kBlock / 2, 0, z * kBlock + kBlock / 2}, {kBlock - kRoad, kBlock - kRoad},
                NavArea::Pavement);
        }
    }
}

// A point on road `i` of the grid (spread along the roads so agents start apart).
glm::vec3 road_point(int i) {
    const int line = i % (kBlocks + 1);
    const float along = 0.5f + static_cast<float>((i * 7919) % 400) / 400.0f * (kSpan - 1.0f);
    return (i / (kBlocks + 1)) % 2 ? glm::vec3(line * kBlock, 0, along) : glm::vec3(along, 0, line * kBlock);
}

struct City {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    NavWorld nav;
    std::vector<NavMeshAgent*> agents;

    explicit City(int n) {
        nav.cache_dir = "none";
        eng.add_module(&nav);
        build_city(eng);
        nav.reserve_agents(n);
        for (int i = 0; i < n; ++i) {
            SceneObject* o = eng.create_object("Car");
            o->transform().set_position(road_point(i));
            auto* a = o->add_component<NavMeshAgent>();
            a->speed = 0.6f;
            a->radius = 0.15f;
            agents.push_back(a);
            a->set_destination(road_point(i * 31 + 17));
        }
    }
};

void BM_City_Crowd(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) city.nav.physics_step(city.eng, 0.02f);
    for (auto _ : state) {
        city.nav.begin_frame(city.eng);
        city.nav.physics_step(city.eng, 0.02f);
    }
}

// The same agents in a dtCrowd of their own on the same mesh, with the same parameters.
void BM_City_CrowdBare(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(city.nav.crowd_capacity(), 0.25f, city.nav.mesh()->detour());
    *crowd->getEditableFilter(0) = *city.nav.crowd()->getFilter(0);
    crowd->setObstacleAvoidanceParams(0, city.nav.crowd()->getObstacleAvoidanceParams(0));
    for (NavMeshAgent* a : city.agents) {
        const dtCrowdAgent* src = nullptr;
        for (int i = 0; i < city.nav.crowd()->getAgentCount(); ++i) {
            const dtCrowdAgent* ca = city.nav.crowd()->getAgent(i);
            if (ca->active && ca->params.userData == a) src = ca;
        }
        const int idx = crowd->addAgent(src->npos, &src->params);
        crowd->requestMoveTarget(idx, src->targetRef, src->targetPos);
    }
    for (int i = 0; i < 50; ++i) crowd->update(0.02f, nullptr);
    for (auto _ : state) crowd->update(0.02f, nullptr);
    dtFreeCrowd(crowd);
}

void BM_City_NavBake(benchmark::State& state) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    build_city(eng);
    const NavGeometry g = NavWorld::collect_geometry(eng);
    NavBakeSettings settings;
    for (auto _ : state) {
        NavMesh mesh;
        std::string error;
        benchmark::DoNotOptimize(mesh.bake(g, settings, error));
    }
}

void BM_City_NavCacheLoad(benchmark::State& state) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    build_city(eng);
    const NavGeometry g = NavWorld::collect_geometry(eng);
    NavBakeSettings settings;
    NavMesh baked;
    std::string error;
    baked.bake(g, settings, error);
    const std::string path = (std::filesystem::temp_directory_path() / "parkade_bench_city.nav").string();
    baked.save(path, error);
    for (auto _ : state) {
        NavMesh mesh;
        benchmark::DoNotOptimize(mesh.load(path, baked.hash(), error));
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_City_Crowd)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_City_CrowdBare)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_City_NavBake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_City_NavCacheLoad)->Unit(benchmark::kMillisecond);
