// The crowd of the City's road network: one step of NavWorld (holds, the dtCrowd update and the
// pose write-back of every agent) against bare dtCrowd updates of the same agents on the same
// mesh; and what the City's mesh costs to bake and to load from its cache.
//
// The mesh is the City's own: its NavSurfaces and bake settings, copied from the scene file.
// Agents are a third cars (on the vehicle spawn points, driving to other sections) and two
// thirds pedestrians (on the walking points, walking to others), as the City has them.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/engine_types.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"
#include "game/traffic/road_network/nav_section.h"

namespace {

using namespace engine;

struct Surface {
    NavArea area;
    glm::vec2 size;
    glm::vec3 position, scale;
    glm::quat rotation;
};

struct CityLayout {
    std::vector<Surface> surfaces;  // in world space
    NavBakeSettings settings;
    float max_agent_radius = 0.25f;
    std::vector<glm::vec3> car_points, walk_points;
};

// The City scene read once: its surfaces, bake settings and the road network's points.
const CityLayout& city_layout() {
    static const CityLayout layout = [] {
        register_engine_types();
        game::register_game_types();
        CityLayout l;
        SceneLoader loader(PARKADE_SOURCE_DIR "/content");
        std::string error;
        auto scene = loader.build_scene(loader.scene_path("City"), "City", -1, error);
        if (!scene) return l;
        std::vector<NavSurface*> surfaces;
        std::vector<NavMeshSettings*> settings;
        std::vector<Quenlor::Traffic::Road*> roads;
        for (const auto& r : scene->roots()) {
            r->get_components_in_children(surfaces, true);
            r->get_components_in_children(settings, true);
            r->get_components_in_children(roads, true);
        }
        for (NavSurface* s : surfaces) {
            const Transform& t = s->object().transform();
            l.surfaces.push_back({s->surface, s->size, t.position(), t.lossy_scale(), t.rotation()});
        }
        if (!settings.empty()) {
            l.settings = settings.front()->bake_settings();
            l.max_agent_radius = settings.front()->maxAgentRadius;
        }
        for (auto* r : roads) {
            if (!r->vehicleSpawns.empty() && r->vehicleSpawns[0].spawn)
                l.car_points.push_back(r->vehicleSpawns[0].spawn->transform().position());
            if (!r->pedestrianSpawns.empty() && r->pedestrianSpawns[0])
                l.walk_points.push_back(r->pedestrianSpawns[0]->transform().position());
        }
        return l;
    }();
    return layout;
}

void build_city(Engine& eng) {
    const CityLayout& l = city_layout();
    for (const Surface& from : l.surfaces) {
        SceneObject* o = eng.create_object("Surface");
        o->transform().set_position(from.position);
        o->transform().set_rotation(from.rotation);
        o->transform().set_local_scale(from.scale);
        auto* s = o->add_component<NavSurface>();
        s->size = from.size;
        s->surface = from.area;
    }
    auto* settings = eng.create_object("NavSettings")->add_component<NavMeshSettings>();
    settings->cellSize = l.settings.cell_size;
    settings->cellHeight = l.settings.cell_height;
    settings->agentHeight = l.settings.agent_height;
    settings->agentRadius = l.settings.agent_radius;
    settings->agentClimb = l.settings.agent_climb;
    settings->maxSlope = l.settings.max_slope;
    settings->maxAgentRadius = l.max_agent_radius;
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
        const CityLayout& l = city_layout();
        const int cars = std::min(n / 3, static_cast<int>(l.car_points.size()));
        for (int i = 0; i < n; ++i) {
            const bool car = i < cars;
            const auto& points = car ? l.car_points : l.walk_points;
            const size_t k = static_cast<size_t>(car ? i : i - cars);
            // Pedestrians beyond one per point stand 0.8 m to either side of it.
            const float side = static_cast<float>((k / points.size()) % 3) * 0.8f - 0.8f;
            SceneObject* o = eng.create_object(car ? "Car" : "Pedestrian");
            o->transform().set_position(points[k % points.size()] + glm::vec3(car ? 0.0f : side, 0, 0));
            auto* a = o->add_component<NavMeshAgent>();
            a->speed = car ? 8.0f : 1.4f;
            a->acceleration = car ? 12.0f : 4.0f;
            a->radius = car ? 1.0f : 0.35f;
            a->height = car ? 1.5f : 1.8f;
            a->avoidance = !car;
            a->walkableFlags = car ? kNavRoad : kNavPavement;
            agents.push_back(a);
            a->set_destination(points[(k * 31 + 17) % points.size()]);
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
    crowd->init(city.nav.crowd_capacity(), city_layout().max_agent_radius, city.nav.mesh()->detour());
    for (int f = 0; f < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++f)
        *crowd->getEditableFilter(f) = *city.nav.crowd()->getFilter(f);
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
    const NavBakeSettings settings = city_layout().settings;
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
    const NavBakeSettings settings = city_layout().settings;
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

BENCHMARK(BM_City_Crowd)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_City_CrowdBare)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_City_NavBake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_City_NavCacheLoad)->Unit(benchmark::kMillisecond);
