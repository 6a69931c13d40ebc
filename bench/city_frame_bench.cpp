// The whole city frame, headless: the City scene as shipped topped up with load (200 waypoint
// cars, 500 navigation agents including a three-car train on a rail, 100 scripted followers,
// the player's car), one engine frame per iteration with no rendering; against the sum of the
// bare costs of the same load in the same kind of world, measured in the same run:
//   - per waypoint car its seven Bullet ray casts and four suspension rays with the wheel
//     force, then one bare Bullet step of the world;
//   - one bare dtCrowd update of the same agents on the same mesh;
//   - the followers' transform writes.
// Where the shipped scene already holds some of the load (its waypoint cars, its scripted
// traffic, navigation surfaces) the benchmark only adds what is missing.
//
//   parkade_bench --benchmark_filter='BM_City_Frame' --benchmark_repetitions=5
// p50_us and p99_us are the distribution of the frames' CPU time on the game thread; allocs_per_frame counts heap
// allocations of the measured frames (after 120 warm-up frames), bullet_allocs_per_frame those Bullet's allocator
// made (a first contact of two shapes builds its collision algorithm there).
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/renderer.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "game/traffic/scripted/traffic_sensors.h"
#include "game/traffic/scripted/waypoint_followers.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/stop_volumes.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "game/traffic/waypoint/wheel_drive.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace TrafficSimulation;

constexpr int kCars = 200;
constexpr int kAgents = 500;
constexpr int kFollowers = 100;

struct CityLoad {
    std::unique_ptr<engine::Runtime> run;
    std::vector<engine::SceneObject*> cars;
    std::vector<engine::WheelCollider*> wheels;
    std::vector<engine::SceneObject*> anchors;
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<engine::Transform*> followers;

    bool build() {
        engine::log::set_level(engine::LogLevel::Error);
        game::register_game_types();
        engine::RuntimeOptions o;
        o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
        o.input_module = std::make_unique<engine::ScriptedInput>();
        engine::RuntimeError error;
        run = engine::Runtime::create(std::move(o), error);
        if (!run) return false;
        run->nav().cache_dir = "none";  // never write a mesh cache into the content folder
        if (!run->start("City")) return false;
        engine::Engine& eng = run->engine();
        run->run_frame();
        if (!add_cars(eng)) return false;
        if (!add_agents(eng)) return fail("navigation agents");
        if (!add_followers(eng)) return fail("followers");
        if (!warm_up()) return fail("warm-up");
        return eng.nav()->crowd() || fail("navigation mesh (no crowd)");
    }

    std::string failed;
    bool fail(const char* what) {
        failed = what;
        return false;
    }

    bool add_cars(engine::Engine& eng) {
        std::vector<VehicleAI*> present;
        eng.find_all(present);
        for (VehicleAI* v : present) cars.push_back(&v->object());
        TrafficSystem* ts = eng.find_first<TrafficSystem>();
        engine::SceneObject* parent = eng.find("TrafficCars");
        if (!ts || !parent) return false;
        // Clear of the player's car and of the scripted traffic too.
        std::vector<glm::vec3> others;
        if (engine::SceneObject* player = eng.find_with_tag("Player")) others.push_back(player->transform().position());
        std::vector<game::MoveOnPath*> scripted;
        eng.find_all(scripted);
        for (game::MoveOnPath* m : scripted) others.push_back(m->transform().position());
        std::vector<Segment*> streets;
        for (const auto& s : ts->segments)
            if (s.get() && s.get()->waypoint_count() >= 2) streets.push_back(s.get());
        // Fill the street lanes one car per lane per pass, each at the first clear spot of its
        // lane, so the load spreads over the whole network.
        std::vector<float> cursor(streets.size(), 2.5f);
        for (int pass = 0; static_cast<int>(cars.size()) < kCars && pass < 20; ++pass) {
            for (std::size_t li = 0; li < streets.size() && static_cast<int>(cars.size()) < kCars; ++li) {
                glm::vec3 a, b;
                streets[li]->waypoint_position(0, a);
                streets[li]->waypoint_position(streets[li]->waypoint_count() - 1, b);
                const float len = glm::distance(a, b);
                if (len < 30.0f) continue;  // the turns inside crossings
                const glm::vec3 d = (b - a) / len;
                for (; cursor[li] < len - 2.5f; cursor[li] += 0.5f) {
                    const glm::vec3 at = a + d * cursor[li] + glm::vec3(0, 0.1f, 0);
                    bool clear = true;
                    for (engine::SceneObject* c : cars) clear &= glm::distance(c->transform().position(), at) > 4.4f;
                    for (const glm::vec3& o : others) clear &= glm::distance(o, at) > 6.0f;
                    if (!clear) continue;
                    const glm::quat q = glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0));
                    engine::SceneObject* car = eng.scenes().instantiate("city/TrafficCar", at, q, parent);
                    if (!car) return false;
                    cars.push_back(car);
                    cursor[li] += 4.4f;
                    break;
                }
            }
        }
        for (engine::SceneObject* car : cars) {
            std::vector<engine::WheelCollider*> w;
            car->get_components_in_children<engine::WheelCollider>(w, true);
            wheels.insert(wheels.end(), w.begin(), w.end());
            anchors.push_back(car->find_child("RayAnchor"));
        }
        if (static_cast<int>(cars.size()) != kCars || wheels.size() != cars.size() * 4)
            failed = std::to_string(cars.size()) + " cars, " + std::to_string(wheels.size()) + " wheels";
        return failed.empty();
    }

    bool add_agents(engine::Engine& eng) {
        std::vector<engine::NavMeshAgent*> present;
        eng.find_all(present);
        agents = present;
        std::vector<engine::NavSurface*> surfaces;
        eng.find_all(surfaces);
        engine::SceneObject* root = eng.create_object("BenchNavigation");
        auto surface = [&](glm::vec3 at, glm::vec2 size, engine::NavArea area) {
            engine::SceneObject* s = eng.create_object("Surface", root);
            s->transform().set_position(at);
            auto* n = s->add_component<engine::NavSurface>();
            n->size = size;
            n->surface = area;
        };
        if (surfaces.empty()) {
            // Cells sized for streets of metres (the defaults suit the small road-network demo).
            eng.nav()->settings.cell_size = 0.3f;
            eng.nav()->settings.cell_height = 0.05f;
            eng.nav()->settings.agent_height = 1.8f;
            eng.nav()->settings.agent_radius = 0.3f;
            eng.nav()->settings.agent_climb = 0.2f;
            // The city's streets as roads, its blocks as pavements, a rail along the south verge.
            for (float z : {-80.0f, 0.0f, 80.0f}) surface({0, 0.01f, z}, {248, 8}, engine::NavArea::Road);
            for (float x : {-120.0f, -40.0f, 40.0f, 120.0f}) surface({x, 0.01f, 0}, {8, 168}, engine::NavArea::Road);
            for (float x : {-80.0f, 0.0f, 80.0f})
                for (float z : {-40.0f, 40.0f}) surface({x, 0.01f, z}, {72, 72}, engine::NavArea::Pavement);
            surface({0, 0.01f, 114}, {250, 3}, engine::NavArea::Rail);
        }
        eng.nav()->reserve_agents(kAgents);
        auto agent = [&](glm::vec3 at, glm::vec3 to, int flags, float speed) {
            engine::SceneObject* o = eng.create_object("Agent", root);
            o->transform().set_position(at);
            auto* a = o->add_component<engine::NavMeshAgent>();
            a->walkableFlags = flags;
            a->speed = speed;
            a->radius = 0.25f;
            // It joined the crowd when added: join again with its own surfaces.
            a->set_enabled(false);
            a->set_enabled(true);
            agents.push_back(a);
            a->set_destination(to);
        };
        if (!surfaces.empty()) {
            // The scene has its own network (and its own train): more of its walkers and cars,
            // each starting beside one of its agents and heading where another one stands.
            const std::size_t own = present.size();
            for (std::size_t i = 0; own > 0 && static_cast<int>(agents.size()) < kAgents; ++i) {
                engine::NavMeshAgent* like = present[i % own];
                const glm::vec3 at = like->transform().position() + glm::vec3(0.3f, 0, 0.3f);
                const glm::vec3 to = present[(i * 7 + 3) % own]->transform().position();
                agent(at, to, like->walkableFlags, like->speed);
            }
            return static_cast<int>(agents.size()) >= kAgents;
        }
        // The train: an engine and two carriages on the rail, all heading east.
        for (int k = 0; k < 3; ++k)
            agent({-100.0f - 9.0f * static_cast<float>(k), 0.01f, 114}, {120, 0.01f, 114}, engine::kNavRail, 6.0f);
        for (int i = 0; static_cast<int>(agents.size()) < kAgents; ++i) {
            // Pedestrians on the block pavements, walking to another block.
            const float bx = -80.0f + 80.0f * static_cast<float>(i % 3), bz = (i / 3) % 2 ? 40.0f : -40.0f;
            const float ox = static_cast<float>((i * 37) % 60) - 30.0f, oz = static_cast<float>((i * 53) % 60) - 30.0f;
            const int j = i * 7 + 3;
            const float tx = -80.0f + 80.0f * static_cast<float>(j % 3), tz = (j / 3) % 2 ? 40.0f : -40.0f;
            agent({bx + ox, 0.01f, bz + oz}, {tx - ox, 0.01f, tz - oz}, engine::kNavPavement, 1.4f);
        }
        return true;
    }

    bool add_followers(engine::Engine& eng) {
        std::vector<game::MoveOnPath*> paths;
        std::vector<game::WaypointController*> waypoints;
        std::vector<game::pathtakip*> props;
        eng.find_all(paths);
        eng.find_all(waypoints);
        eng.find_all(props);
        for (auto* f : paths) followers.push_back(&f->transform());
        for (auto* f : waypoints) followers.push_back(&f->transform());
        for (auto* f : props) followers.push_back(&f->transform());
        engine::SceneObject* root = eng.create_object("BenchFollowers");
        // The rest loop squares of their own beyond the harbour, out of everyone's way.
        for (int i = 0; static_cast<int>(followers.size()) < kFollowers; ++i) {
            const float x = -140.0f + 12.0f * static_cast<float>(i % 24),
                        z = -200.0f - 12.0f * static_cast<float>(i / 24);
            std::vector<engine::ObjectRef> route;
            for (glm::vec2 c : {glm::vec2(0, 0), glm::vec2(8, 0), glm::vec2(8, 8), glm::vec2(0, 8)}) {
                engine::SceneObject* p = eng.create_object("Point", root);
                p->transform().set_position({x + c.x, 0, z + c.y});
                route.emplace_back(p);
            }
            engine::SceneObject* car = eng.create_object("Follower", root);
            car->transform().set_position({x, 0, z});
            auto* wc = car->add_component<game::WaypointController1>();
            wc->movementSpeed = 6.0f;
            wc->waypoints = std::move(route);
            followers.push_back(&car->transform());
        }
        return true;
    }

    bool warm_up() {
        for (int i = 0; i < 120; ++i) run->run_frame();
        return !run->engine().quit_requested();
    }
};

// A wheel's ray: the closest solid hit that is not the car's own body.
struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self_ && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    const btCollisionObject* self_;
};

// A driver's ray: only the objects its layers see (the player's car and other obstacles).
struct Listed : btCollisionWorld::ClosestRayResultCallback {
    Listed(const btVector3& from, const btVector3& to, const std::vector<const btCollisionObject*>& seen)
        : ClosestRayResultCallback(from, to), seen_(seen) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return std::binary_search(seen_.begin(), seen_.end(),
                                  static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const std::vector<const btCollisionObject*>& seen_;
};

void report(benchmark::State& state, std::vector<double>& us, std::size_t news, std::size_t bullet_news,
            std::size_t frames) {
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        return us.empty() ? 0.0 : us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(news) / static_cast<double>(frames) : 0.0;
    state.counters["bullet_allocs_per_frame"] =
        frames ? static_cast<double>(bullet_news) / static_cast<double>(frames) : 0.0;
}

// The frame's CPU time on this thread: on a shared, loaded machine the wall clock measures the
// scheduler more than the frame. (The game's frame runs on this one thread.)
double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double wall_us() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class Frame>
void time_frames(benchmark::State& state, Frame&& frame, double (*now)() = thread_cpu_us) {
    std::vector<double> us;
    us.reserve(1 << 16);
    std::size_t frames = 0;
    const test_support::AllocationCounter count;
    for (auto _ : state) {
        const double t0 = now();
        frame();
        const double t1 = now();
        ++frames;
        if (us.size() < us.capacity()) us.push_back(t1 - t0);
    }
    report(state, us, count.allocations(), count.bullet_allocations(), frames);
}

void BM_City_Frame(benchmark::State& state) {
    CityLoad city;
    if (!city.build()) {
        state.SkipWithError(("the loaded City did not build: " + city.failed).c_str());
        return;
    }
    state.counters["cars"] = static_cast<double>(city.cars.size());
    state.counters["agents"] = static_cast<double>(city.agents.size());
    state.counters["followers"] = static_cast<double>(city.followers.size());
    time_frames(state, [&] { city.run->run_frame(); });
}

void BM_City_FrameBare(benchmark::State& state) {
    CityLoad city;
    if (!city.build()) {
        state.SkipWithError(("the loaded City did not build: " + city.failed).c_str());
        return;
    }
    engine::Engine& eng = city.run->engine();
    engine::NavWorld& nav = city.run->nav();
    // A crowd of its own with the same agents, parameters and targets on the same mesh.
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(nav.crowd_capacity(), 0.5f, nav.mesh(eng)->detour());
    for (int f = 0; f < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++f) *crowd->getEditableFilter(f) = *nav.crowd()->getFilter(f);
    crowd->setObstacleAvoidanceParams(0, nav.crowd()->getObstacleAvoidanceParams(0));
    for (int i = 0; i < nav.crowd()->getAgentCount(); ++i) {
        const dtCrowdAgent* ca = nav.crowd()->getAgent(i);
        if (!ca->active) continue;
        const int idx = crowd->addAgent(ca->npos, &ca->params);
        if (idx >= 0 && ca->targetRef) crowd->requestMoveTarget(idx, ca->targetRef, ca->targetPos);
    }
    btDiscreteDynamicsWorld& bw = eng.physics()->bullet_world();
    std::vector<btRigidBody*> bodies;
    for (engine::SceneObject* car : city.cars) {
        engine::Rigidbody* rb = car->get_component<engine::Rigidbody>();
        bodies.push_back(rb ? rb->bullet_body() : nullptr);
    }
    // The bodies on the layers the drivers' rays see ("Player", "Obstacle").
    std::vector<const btCollisionObject*> seen;
    {
        std::vector<engine::Rigidbody*> all;
        eng.find_all(all);
        const int player = engine::layers::from_name("Player"), obstacle = engine::layers::from_name("Obstacle");
        for (engine::Rigidbody* rb : all) {
            const int l = rb->object().layer();
            if ((l == player || l == obstacle) && rb->bullet_body()) seen.push_back(rb->bullet_body());
        }
        std::sort(seen.begin(), seen.end());
    }
    for (int i = 0; i < 30; ++i) crowd->update(0.02f, nullptr);
    const glm::quat heading = engine::look_rotation({1, 0, 0});
    int hits = 0;
    float x = 0.0f;
    double rays_us = 0, step_us = 0, crowd_us = 0, writes_us = 0;
    const auto since = [](double t) { return thread_cpu_us() - t; };
    time_frames(state, [&] {
        double mark = thread_cpu_us();
        // Waypoint cars: seven rays, four suspension rays and their forces, one Bullet step.
        for (size_t c = 0; c < city.cars.size(); ++c) {
            const glm::vec3 o = city.anchors[c]->transform().position();
            const glm::quat q = city.cars[c]->transform().rotation();
            for (int r = 0; r < 7; ++r) {
                const float deg = -6.0f + 2.0f * static_cast<float>(r);
                const glm::vec3 d = q * glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
                const btVector3 from(o.x, o.y, o.z);
                const glm::vec3 e = o + d * 7.0f;
                const btVector3 to(e.x, e.y, e.z);
                Listed cb(from, to, seen);
                bw.rayTest(from, to, cb);
                hits += cb.hasHit() ? 1 : 0;
            }
            btRigidBody* body = bodies[c];
            for (int w = 0; w < 4; ++w) {
                const glm::vec3 p = city.wheels[c * 4 + static_cast<size_t>(w)]->transform().position();
                const btVector3 from(p.x, p.y, p.z), to(p.x, p.y - 0.7f, p.z);
                NotSelf cb(from, to, body);
                bw.rayTest(from, to, cb);
                if (cb.hasHit() && body) {
                    // A spring and damper per wheel that holds the car at half travel.
                    const float m = 1.0f / body->getInvMass();
                    const float k = m * 9.81f * 0.5f, damping = 2.0f * std::sqrt(k * m * 0.25f);
                    const btVector3 arm = from - body->getCenterOfMassPosition();
                    const float vy = body->getVelocityInLocalPoint(arm).y();
                    const float f = k * (1.0f - cb.m_closestHitFraction) - damping * vy;
                    if (f > 0.0f) body->applyForce(btVector3(0, f, 0), arm);
                }
            }
        }
        rays_us += since(mark);
        mark = thread_cpu_us();
        bw.stepSimulation(0.02f, 0);
        step_us += since(mark);
        mark = thread_cpu_us();
        // Navigation agents: the bare crowd.
        crowd->update(0.02f, nullptr);
        crowd_us += since(mark);
        mark = thread_cpu_us();
        // Followers: their transform writes.
        x = std::fmod(x + 0.16f, 20.0f);
        for (std::size_t i = 0; i < city.followers.size(); ++i) {
            engine::Transform* t = city.followers[i];
            t->set_position(t->position() + glm::vec3(0.0001f * x, 0, 0));
            t->set_rotation(heading);
        }
        benchmark::ClobberMemory();
        writes_us += since(mark);
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["rays_wheels_us"] = rays_us / n;
    state.counters["bullet_step_us"] = step_us / n;
    state.counters["crowd_us"] = crowd_us / n;
    state.counters["writes_us"] = writes_us / n;
    benchmark::DoNotOptimize(hits);
    dtFreeCrowd(crowd);
}

// The shipped City rendered offscreen at 1280x720 from the chase camera, frame by frame (range
// 1: view-volume culling on, 0: off), and the same scene headless: the difference is what
// rendering costs. draw_calls (an instanced draw counts once), instances (the objects they
// drew) and culled are those of the last frame; the rendered frames are
// timed on the wall clock (the driver rasterises on a thread of its own).
void city_shipped(benchmark::State& state, bool render) {
    engine::log::set_level(engine::LogLevel::Error);
    game::register_game_types();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::RuntimeOptions o;
    o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
    if (render) {
        engine::WindowOptions w;
        w.width = 1280;
        w.height = 720;
        w.offscreen = true;
        w.vsync = false;
        o.window = w;
    }
    o.input_module = std::make_unique<engine::ScriptedInput>();
    engine::RuntimeError error;
    auto run = engine::Runtime::create(std::move(o), error);
    if (!run || !run->start("City")) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    run->renderer().frustum_culling = state.range(0) != 0;
    for (int i = 0; i < 60; ++i) run->run_frame();
    // Rendering runs partly on the driver's raster thread: a rendered frame is timed on the wall.
    time_frames(
        state, [&] { run->run_frame(); }, render ? wall_us : thread_cpu_us);
    if (render) {
        state.counters["draw_calls"] = run->renderer().stats().draw_calls;
        state.counters["instances"] = run->renderer().stats().instances;
        state.counters["culled"] = run->renderer().stats().culled;
    }
}

void BM_City_RenderedFrame(benchmark::State& state) {
    city_shipped(state, true);
}
void BM_City_ShippedFrameHeadless(benchmark::State& state) {
    city_shipped(state, false);
}

}  // namespace

// A fixed count of frames: each run builds (and bakes) the loaded city once.
BENCHMARK(BM_City_Frame)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_City_FrameBare)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_City_RenderedFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_City_ShippedFrameHeadless)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1000);
