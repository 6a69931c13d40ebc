// The whole city frame, headless: the City scene as shipped topped up with load (200 waypoint
// cars, 500 navigation agents including a three-car train on a rail, 100 scripted followers,
// the player's car), one engine frame per iteration with no rendering; against a bare loop
// that does the same work with nothing of the game in between, measured in the same run.
//
// The bare loop replays the game's own frames: the same city is built and the game plays the
// frames the full benchmark times while a recorder writes down, per frame, every ray, ray
// batch and box query the game asked the physics (the drivers' fans, the wheels, the road
// vehicles' probes, the buses' look-outs, the autopilot's boxes), the pose, velocity and
// applied force of every body and moved collider as Bullet was about to step, the colliders
// that joined or left the world, the crowd's changed targets and parameters, and where each
// follower stood. The bare frame then asks the same queries (a wheel's ray that hits pushes
// its body with a bare spring and damper), puts the bodies where they were, steps Bullet
// once, applies the crowd's changes to a crowd of its own (copied before the recording, with
// the game's radius and paths) and updates it, and writes the followers' poses.
//
//   parkade_bench --benchmark_filter='BM_City_Frame' --benchmark_repetitions=5
//   bash scripts/bench-instructions 'BM_City_Frame'    # instructions per frame, callgrind
// p50_us and p99_us are the distribution of the frames' CPU time on the game thread;
// allocs_per_frame counts every heap allocation of the measured frames (after 150 warm-up
// frames), Bullet's included; bullet_allocs_per_frame those of them its pool made (Bullet
// builds and drops collision algorithms all the time; they come from the pool).
// PARKADE_BENCH_FRAMES sets the number of timed frames (2000; scripts/bench-instructions runs
// fewer under callgrind).
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/instructions.h"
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
const int kFrames = bench::frames_from_env(2000);
constexpr int kReplayWarmUp = 30;  // replayed untimed first: the first one moves every body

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
        bench::count_instructions(true);
        const double t0 = now();
        frame();
        const double t1 = now();
        bench::count_instructions(false);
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
    // The frames the bare loop replays after its own untimed ones.
    for (int i = 0; i < kReplayWarmUp; ++i) city.run->run_frame();
    time_frames(state, [&] { city.run->run_frame(); });
}

// The game's frames as the bare loop replays them (see the top of the file).
class Recording final : public engine::PhysicsObserver {
public:
    enum Kind : uint8_t { kRay, kRayWithTriggers, kBatch, kBatchEnd, kBox };
    struct Query {
        Kind kind;
        unsigned mask;
        const engine::Rigidbody* ignore;
        glm::vec3 a, b;  // origin and direction; a batch's box; a box query's centre and half size
        float distance;
    };
    // A body as Bullet was about to step it (kinematic ones only when something changed).
    struct Motion {
        btRigidBody* body;
        glm::vec3 position, linear, angular, force, torque;
        glm::quat rotation;
        int activation;
        float deactivation;
    };
    // A collider that is no body (static, trigger) where it was moved to.
    struct Pose {
        btCollisionObject* object;
        glm::vec3 position;
        glm::quat rotation;
    };
    struct Member {
        btCollisionObject* object;
        int group, mask;
        bool joins;
    };
    enum AgentWhat : uint8_t { kJoin, kLeave, kParams, kTarget };
    struct AgentChange {
        int index;
        AgentWhat what;
        dtCrowdAgentParams params;
        dtPolyRef ref;
        float pos[3];
    };
    struct FollowerPose {
        glm::vec3 position;
        glm::quat rotation;
    };
    struct Frame {
        std::size_t queries, boxes, motions, poses, members, agents, followers;
        float dt;
    };

    std::vector<Query> queries;
    std::vector<glm::quat> boxes;  // each box query's rotation
    std::vector<Motion> motions;
    std::vector<Pose> poses;
    std::vector<Member> members, initial;
    std::vector<AgentChange> agents;
    std::vector<FollowerPose> followers;
    std::vector<Frame> frames;
    std::size_t steps = 0;

    void on_ray(const glm::vec3& origin, const glm::vec3& dir, float max_distance, unsigned mask, bool hit_triggers,
                const engine::Rigidbody* ignore) override {
        queries.push_back({hit_triggers ? kRayWithTriggers : kRay, mask, ignore, origin, dir, max_distance});
    }
    void on_ray_batch(const glm::vec3& lo, const glm::vec3& hi, unsigned mask,
                      const engine::Rigidbody* ignore) override {
        queries.push_back({kBatch, mask, ignore, lo, hi, 0.0f});
    }
    void on_ray_batch_end() override { queries.push_back({kBatchEnd, 0, nullptr, {}, {}, 0.0f}); }
    void on_box(const glm::vec3& center, const glm::vec3& half, const glm::quat& rotation, unsigned mask,
                const engine::Rigidbody* ignore) override {
        queries.push_back({kBox, mask, ignore, center, half, 0.0f});
        boxes.push_back(rotation);
    }

    void on_step(btDiscreteDynamicsWorld& world, float dt) override {
        ++steps;
        dt_ = dt;
        ++stamp_;
        const btCollisionObjectArray& all = world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            btCollisionObject* o = all[i];
            const btBroadphaseProxy* h = o->getBroadphaseHandle();
            const int id = h ? h->m_uniqueId : -1;
            auto [it, joined] = seen_.try_emplace(o, Seen{stamp_, id});
            it->second.stamp = stamp_;
            const Member m{o, h ? h->m_collisionFilterGroup : 0, h ? h->m_collisionFilterMask : 0, true};
            if (joined) {
                (first_ ? initial : members).push_back(m);
            } else if (it->second.proxy != id) {
                // Taken out and put back since the last step (a collider rebuilt, a body turned
                // kinematic): a new broad-phase proxy whose pairs are all found again.
                members.push_back({o, 0, 0, false});
                members.push_back(m);
                it->second.proxy = id;
            }
            const btTransform& t = o->getWorldTransform();
            const glm::vec3 p(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z());
            const btQuaternion bq = t.getRotation();
            const glm::quat q(bq.w(), bq.x(), bq.y(), bq.z());
            btRigidBody* rb = btRigidBody::upcast(o);
            if (rb && !rb->isStaticObject()) {
                const auto v = [](const btVector3& x) { return glm::vec3(x.x(), x.y(), x.z()); };
                const Motion mo{rb,
                                p,
                                v(rb->getLinearVelocity()),
                                v(rb->getAngularVelocity()),
                                v(rb->getTotalForce()),
                                v(rb->getTotalTorque()),
                                q,
                                rb->getActivationState(),
                                rb->getDeactivationTime()};
                const bool kinematic = rb->isKinematicObject();
                Seen& s = it->second;
                if (!kinematic || joined || first_ || p != s.position || q != s.rotation || mo.linear != s.linear ||
                    mo.angular != s.angular)
                    motions.push_back(mo);
                s.position = p;
                s.rotation = q;
                s.linear = mo.linear;
                s.angular = mo.angular;
            } else if (joined || first_ || p != it->second.position || q != it->second.rotation) {
                poses.push_back({o, p, q});
                it->second.position = p;
                it->second.rotation = q;
            }
        }
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (it->second.stamp != stamp_) {
                members.push_back({it->first, 0, 0, false});
                it = seen_.erase(it);
            } else {
                ++it;
            }
        }
        first_ = false;
    }

    // The crowd as it stands now, the start of the recording.
    void start_crowd(dtCrowd& crowd) {
        shadow_.resize(static_cast<std::size_t>(crowd.getAgentCount()));
        for (int i = 0; i < crowd.getAgentCount(); ++i)
            shadow_[static_cast<std::size_t>(i)] = shadow_of(*crowd.getAgent(i));
    }

    // After each of the game's frames: what changed in its crowd, and where the followers stand.
    void end_frame(dtCrowd& crowd, const std::vector<engine::Transform*>& moved) {
        for (int i = 0; i < crowd.getAgentCount() && static_cast<std::size_t>(i) < shadow_.size(); ++i) {
            const dtCrowdAgent& a = *crowd.getAgent(i);
            Shadow& s = shadow_[static_cast<std::size_t>(i)];
            const Shadow now = shadow_of(a);
            const auto change = [&](AgentWhat what) {
                AgentChange c{i, what, a.params, a.targetRef, {}};
                dtVcopy(c.pos, what == kJoin ? a.npos : a.targetPos);
                agents.push_back(c);
            };
            if (now.active != s.active) {
                change(now.active ? kJoin : kLeave);
                if (now.active && a.targetRef) change(kTarget);
            } else if (now.active) {
                if (!same_params(now.params, s.params)) change(kParams);
                if (now.ref != s.ref || !dtVequal(now.target, s.target)) change(kTarget);
            }
            s = now;
        }
        for (engine::Transform* t : moved) followers.push_back({t->position(), t->rotation()});
        frames.push_back({queries.size(), boxes.size(), motions.size(), poses.size(), members.size(), agents.size(),
                          followers.size(), dt_});
    }

private:
    struct Seen {
        unsigned stamp = 0;
        int proxy = -1;
        glm::vec3 position{0.0f}, linear{0.0f}, angular{0.0f};
        glm::quat rotation{1, 0, 0, 0};
    };
    struct Shadow {
        bool active = false;
        dtCrowdAgentParams params{};
        dtPolyRef ref = 0;
        float target[3] = {0, 0, 0};
    };
    static Shadow shadow_of(const dtCrowdAgent& a) {
        Shadow s;
        s.active = a.active;
        s.params = a.params;
        s.ref = a.targetRef;
        dtVcopy(s.target, a.targetPos);
        return s;
    }
    static bool same_params(const dtCrowdAgentParams& x, const dtCrowdAgentParams& y) {
        return x.radius == y.radius && x.height == y.height && x.maxAcceleration == y.maxAcceleration &&
               x.maxSpeed == y.maxSpeed && x.collisionQueryRange == y.collisionQueryRange &&
               x.pathOptimizationRange == y.pathOptimizationRange && x.separationWeight == y.separationWeight &&
               x.updateFlags == y.updateFlags && x.obstacleAvoidanceType == y.obstacleAvoidanceType &&
               x.queryFilterType == y.queryFilterType;
    }

    std::unordered_map<btCollisionObject*, Seen> seen_;
    std::vector<Shadow> shadow_;
    unsigned stamp_ = 0;
    bool first_ = true;
    float dt_ = 0.02f;
};

// A crowd of its own with the game's capacity, radius, filters, avoidance settings and agents
// as they stand now (in the same slots, with their paths), on the same mesh.
dtCrowd* copy_crowd(engine::NavWorld& nav, engine::Engine& eng) {
    dtCrowd& game = *nav.crowd();
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd->init(nav.crowd_capacity(), nav.crowd_radius(), nav.mesh(eng)->detour())) {
        dtFreeCrowd(crowd);
        return nullptr;
    }
    for (int f = 0; f < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++f) *crowd->getEditableFilter(f) = *game.getFilter(f);
    for (int k = 0; k < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++k)
        crowd->setObstacleAvoidanceParams(k, game.getObstacleAvoidanceParams(k));
    const dtCrowdAgent* placeholder = nullptr;
    for (int i = 0; i < game.getAgentCount(); ++i)
        if (game.getAgent(i)->active) placeholder = game.getAgent(i);
    if (!placeholder) return crowd;
    for (int i = 0; i < game.getAgentCount(); ++i) {
        const dtCrowdAgent* ga = game.getAgent(i);
        const dtCrowdAgent* from = ga->active ? ga : placeholder;
        const int idx = crowd->addAgent(from->npos, &from->params);
        if (idx != i) {
            dtFreeCrowd(crowd);
            return nullptr;
        }
    }
    for (int i = 0; i < game.getAgentCount(); ++i) {
        const dtCrowdAgent* ga = game.getAgent(i);
        if (!ga->active) {
            crowd->removeAgent(i);
            continue;
        }
        if (!ga->targetRef) continue;
        crowd->requestMoveTarget(i, ga->targetRef, ga->targetPos);
        if (ga->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        // Under way: the same path, so it does not plan again from scratch.
        dtCrowdAgent* a = crowd->getEditableAgent(i);
        a->corridor.setCorridor(ga->corridor.getTarget(), ga->corridor.getPath(), ga->corridor.getPathCount());
        a->targetState = ga->targetState;
        a->partial = ga->partial;
        dtVcopy(a->vel, ga->vel);
        dtVcopy(a->dvel, ga->dvel);
        dtVcopy(a->nvel, ga->nvel);
        a->desiredSpeed = ga->desiredSpeed;
    }
    return crowd;
}

// One recorded frame of the game done bare.
struct BareReplay {
    const Recording& rec;
    engine::PhysicsWorld& physics;
    btDiscreteDynamicsWorld& bullet;
    dtCrowd& crowd;
    const std::vector<engine::Transform*>& followers;
    int hits = 0;
    double rays_us = 0, step_us = 0, crowd_us = 0, writes_us = 0;

    // Every object as it was in the world when the recording began.
    void rewind() {
        std::unordered_map<btCollisionObject*, const Recording::Member*> want;
        for (const Recording::Member& m : rec.initial) want[m.object] = &m;
        btCollisionObjectArray& all = bullet.getCollisionObjectArray();
        for (int i = all.size() - 1; i >= 0; --i) {
            btCollisionObject* o = all[i];
            if (want.erase(o) == 0) remove(o);
        }
        for (const auto& [o, m] : want) add(*m);
    }

    void remove(btCollisionObject* o) {
        if (btRigidBody* rb = btRigidBody::upcast(o)) {
            bullet.removeRigidBody(rb);
        } else {
            bullet.removeCollisionObject(o);
        }
    }
    void add(const Recording::Member& m) {
        if (btRigidBody* rb = btRigidBody::upcast(m.object)) {
            bullet.addRigidBody(rb, m.group, m.mask);
        } else {
            bullet.addCollisionObject(m.object, m.group, m.mask);
        }
    }

    // A wheel's ray hit the ground: the spring and damper force a bare suspension pushes its
    // body with (the recorded forces replace it before the step, so Bullet steps the game's).
    static void suspend(const engine::Rigidbody& rb, const Recording::Query& q, const engine::RaycastHit& hit) {
        btRigidBody* body = const_cast<engine::Rigidbody&>(rb).bullet_body();
        if (!body || body->getInvMass() <= 0.0f) return;
        const float m = 1.0f / body->getInvMass();
        const float k = m * 9.81f * 0.5f, damping = 2.0f * std::sqrt(k * m * 0.25f);
        const btVector3 arm = btVector3(q.a.x, q.a.y, q.a.z) - body->getCenterOfMassPosition();
        const float vy = body->getVelocityInLocalPoint(arm).y();
        const float f = k * (1.0f - hit.distance / q.distance) - damping * vy;
        if (f > 0.0f) body->applyForce(btVector3(0, f, 0), arm);
    }

    template <class Clock>
    void frame(std::size_t f, Clock&& now) {
        const Recording::Frame none{};
        const Recording::Frame& from = f ? rec.frames[f - 1] : none;
        const Recording::Frame& to = rec.frames[f];
        double mark = now();
        // The game's rays, ray batches and box queries, through the world's own casts.
        engine::RaycastHit hit;
        std::size_t box = from.boxes;
        for (std::size_t i = from.queries; i < to.queries; ++i) {
            const Recording::Query& q = rec.queries[i];
            switch (q.kind) {
                case Recording::kRay:
                    if (physics.raycast_ignoring(q.a, q.b, q.distance, q.mask, q.ignore, hit)) {
                        ++hits;
                        if (q.ignore && q.b.y < -0.9f && q.distance < 2.0f) suspend(*q.ignore, q, hit);
                    }
                    break;
                case Recording::kRayWithTriggers:
                    hits += physics.raycast(q.a, q.b, hit, q.distance, q.mask, true) ? 1 : 0;
                    break;
                case Recording::kBatch:
                    physics.begin_ray_batch(q.a, q.b, q.mask, q.ignore);
                    break;
                case Recording::kBatchEnd:
                    physics.end_ray_batch();
                    break;
                case Recording::kBox:
                    hits += physics.body_in_box(q.a, q.b, rec.boxes[box++], q.mask, q.ignore) ? 1 : 0;
                    break;
            }
        }
        rays_us += now() - mark;
        mark = now();
        // The world as Bullet stepped it in the game, then one bare Bullet step.
        for (std::size_t i = from.members; i < to.members; ++i) {
            const Recording::Member& m = rec.members[i];
            if (m.joins) {
                add(m);
            } else {
                remove(m.object);
            }
        }
        const auto bt_pose = [](const glm::vec3& p, const glm::quat& q) {
            return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        };
        const auto bt = [](const glm::vec3& v) { return btVector3(v.x, v.y, v.z); };
        for (std::size_t i = from.poses; i < to.poses; ++i) {
            const Recording::Pose& p = rec.poses[i];
            p.object->setWorldTransform(bt_pose(p.position, p.rotation));
            bullet.updateSingleAabb(p.object);
        }
        for (std::size_t i = from.motions; i < to.motions; ++i) {
            const Recording::Motion& m = rec.motions[i];
            btRigidBody* b = m.body;
            const btTransform t = bt_pose(m.position, m.rotation);
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            b->setLinearVelocity(bt(m.linear));
            b->setAngularVelocity(bt(m.angular));
            b->clearForces();
            b->applyCentralForce(bt(m.force));
            b->applyTorque(bt(m.torque));
            b->forceActivationState(m.activation);
            b->setDeactivationTime(m.deactivation);
        }
        bullet.stepSimulation(to.dt, 0);
        step_us += now() - mark;
        mark = now();
        // The crowd: the game's changes to its agents, then one bare update.
        for (std::size_t i = from.agents; i < to.agents; ++i) {
            const Recording::AgentChange& c = rec.agents[i];
            switch (c.what) {
                case Recording::kJoin:
                    crowd.addAgent(c.pos, &c.params);
                    break;
                case Recording::kLeave:
                    crowd.removeAgent(c.index);
                    break;
                case Recording::kParams:
                    crowd.updateAgentParameters(c.index, &c.params);
                    break;
                case Recording::kTarget:
                    crowd.requestMoveTarget(c.index, c.ref, c.pos);
                    break;
            }
        }
        crowd.update(to.dt, nullptr);
        crowd_us += now() - mark;
        mark = now();
        // The followers: where the game put them.
        for (std::size_t i = 0; i < followers.size(); ++i) {
            const Recording::FollowerPose& p = rec.followers[from.followers + i];
            followers[i]->set_position(p.position);
            followers[i]->set_rotation(p.rotation);
        }
        benchmark::ClobberMemory();
        writes_us += now() - mark;
    }
};

void BM_City_FrameBare(benchmark::State& state) {
    CityLoad city;
    if (!city.build()) {
        state.SkipWithError(("the loaded City did not build: " + city.failed).c_str());
        return;
    }
    engine::Engine& eng = city.run->engine();
    engine::NavWorld& nav = city.run->nav();
    engine::PhysicsWorld& physics = *eng.physics();
    dtCrowd* crowd = copy_crowd(nav, eng);
    if (!crowd) {
        state.SkipWithError("the crowd could not be copied");
        return;
    }
    // The game plays the frames the full benchmark times, recorded.
    Recording rec;
    rec.start_crowd(*nav.crowd());
    physics.observer = &rec;
    const std::size_t frames = static_cast<std::size_t>(kReplayWarmUp) + static_cast<std::size_t>(kFrames);
    for (std::size_t f = 0; f < frames; ++f) {
        city.run->run_frame();
        rec.end_frame(*nav.crowd(), city.followers);
    }
    physics.observer = nullptr;
    if (rec.steps != frames) {
        state.SkipWithError("the game did not step its physics once a frame");
        dtFreeCrowd(crowd);
        return;
    }
    BareReplay bare{rec, physics, physics.bullet_world(), *crowd, city.followers};
    bare.rewind();
    const auto untimed = [] { return 0.0; };
    std::size_t f = 0;
    for (; f < static_cast<std::size_t>(kReplayWarmUp); ++f) bare.frame(f, untimed);
    bare.rays_us = bare.step_us = bare.crowd_us = bare.writes_us = 0;
    time_frames(state, [&] {
        if (f < frames) bare.frame(f++, thread_cpu_us);
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["rays_probes_us"] = bare.rays_us / n;
    state.counters["bullet_step_us"] = bare.step_us / n;
    state.counters["crowd_us"] = bare.crowd_us / n;
    state.counters["writes_us"] = bare.writes_us / n;
    state.counters["queries_per_frame"] =
        static_cast<double>(rec.queries.size() - rec.frames[kReplayWarmUp - 1].queries) / n;
    benchmark::DoNotOptimize(bare.hits);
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
BENCHMARK(BM_City_Frame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK(BM_City_FrameBare)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK(BM_City_RenderedFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_City_ShippedFrameHeadless)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1000);
