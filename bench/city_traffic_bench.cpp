// The city's waypoint traffic, headless: one simulated frame (drivers, crossings, physics,
// transforms; no rendering) with N computer cars on the city's lane network, against the
// same N cars' bare work: bare Bullet ray casts, the wheel-collider step and the transform
// writes, issued directly in a loop.
//
// The bare run drives the very same traffic: a full run of the same frames records what each
// car's wheel drive commanded (wheel torques, brakes, steering angles, speed cap), and the bare
// loop replays it from the same start, so its cars keep to their lanes, queue and turn as the
// driven ones do and the physics has the same contacts. Its rays are Bullet's own ray tests,
// left to right and stopping at the first hit as a driver's fan does: the same number of rays.
// `drift_m` is how far the bare run's cars end from the recorded ones (0: the same traffic).
//
// Each iteration is one frame; both run the same kFrames frames from the same start. p50_us
// and p99_us are the distribution of frame CPU times (p10_us, p90_us, max_us for its shape),
// per_car_us the median frame divided by N. Compare with repetitions and interleaving:
//   parkade_bench --benchmark_filter=BM_City_Waypoint --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/traffic_system.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "game/traffic/waypoint/wheel_drive.h"

namespace {

using namespace TrafficSimulation;

struct City {
    std::unique_ptr<engine::Runtime> run;
    std::vector<engine::SceneObject*> cars;
    std::vector<engine::WheelCollider*> wheels;  // four per car
    std::vector<engine::SceneObject*> anchors;   // one per car

    // The city with its own cars replaced by `n` fresh ones spread over the street lanes.
    bool build(int n) {
        engine::log::set_level(engine::LogLevel::Error);
        game::register_game_types();
        engine::RuntimeOptions o;
        o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
        o.input_module = std::make_unique<engine::ScriptedInput>();
        engine::RuntimeError error;
        run = engine::Runtime::create(std::move(o), error);
        if (!run || !run->start("City")) return false;
        engine::Engine& eng = run->engine();
        engine::SceneObject* old = eng.find("TrafficCars");
        if (!old) return false;
        for (size_t i = 0; i < old->child_count(); ++i) old->child(i)->destroy();
        run->run_frame();
        TrafficSystem* ts = eng.find_first<TrafficSystem>();
        std::vector<Segment*> streets;
        for (const auto& s : ts->segments) {
            if (s.get() && s.get()->waypoint_count() == 5) streets.push_back(s.get());
        }
        const int per_lane = (n + static_cast<int>(streets.size()) - 1) / static_cast<int>(streets.size());
        for (int i = 0; i < n; ++i) {
            Segment* lane = streets[static_cast<size_t>(i) % streets.size()];
            const int slot = i / static_cast<int>(streets.size());
            glm::vec3 a, b;
            lane->waypoint_position(0, a);
            lane->waypoint_position(4, b);
            const float f = (static_cast<float>(slot) + 0.5f) / static_cast<float>(per_lane);
            const glm::vec3 d = glm::normalize(b - a);
            const glm::vec3 at = a + (b - a) * f + glm::vec3(0, 0.1f, 0);
            const glm::quat q = glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0));
            engine::SceneObject* car = eng.scenes().instantiate("city/TrafficCar", at, q, old);
            if (!car) return false;
            cars.push_back(car);
            std::vector<engine::WheelCollider*> w;
            car->get_components_in_children<engine::WheelCollider>(w, true);
            wheels.insert(wheels.end(), w.begin(), w.end());
            anchors.push_back(car->find_child("RayAnchor"));
        }
        for (int i = 0; i < 120; ++i) run->run_frame();  // placed, settled, pools grown
        return true;
    }
};

constexpr int kFrames = 3000;  // one minute of traffic at 0.02 s

// Frames are timed on this thread's CPU clock: on a shared machine a frame's wall time holds
// whatever else ran while the thread waited, which would swamp the distribution's tail.
double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void report(benchmark::State& state, std::vector<double>& frame_us, int n) {
    if (frame_us.empty()) return;
    std::sort(frame_us.begin(), frame_us.end());
    const auto at = [&](double q) {
        return frame_us[static_cast<size_t>(q * static_cast<double>(frame_us.size() - 1))];
    };
    state.counters["p10_us"] = at(0.1);
    state.counters["p50_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = frame_us.back();
    state.counters["per_car_us"] = at(0.5) / n;
}

// What one car's wheel drive commanded in one frame.
struct Command {
    float motor[4], brake[4], steer[4];
    float cap;   // speed cap, in the car's unit
    float unit;  // the car's unit per m/s
};

template <class Frame>
void time_frames(benchmark::State& state, int n, Frame&& frame) {
    std::vector<double> frame_us;
    frame_us.reserve(1 << 16);
    for (auto _ : state) {
        const double t0 = thread_cpu_us();
        frame();
        const double t1 = thread_cpu_us();
        if (frame_us.size() < frame_us.capacity()) {
            frame_us.push_back(t1 - t0);
        }
    }
    report(state, frame_us, n);
}

void BM_City_Waypoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    City city;
    if (!city.build(n)) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    time_frames(state, n, [&] { city.run->run_frame(); });
}

void BM_City_WaypointBare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The full run of the same frames, recorded.
    std::vector<Command> script;
    std::vector<glm::vec3> recorded_end;
    {
        City full;
        if (!full.build(n)) {
            state.SkipWithError("the City scene did not load");
            return;
        }
        // A frame steps the physics first and runs the drivers after it: what the drivers
        // commanded in frame f acts in the physics step of frame f + 1. Entry f of the script
        // is what was commanded just before frame f (entry 0: the last settling frame).
        script.reserve(static_cast<size_t>(kFrames + 1) * static_cast<size_t>(n));
        for (int f = 0; f <= kFrames; ++f) {
            if (f > 0) full.run->run_frame();
            for (size_t c = 0; c < full.cars.size(); ++c) {
                const WheelDrive* drive = full.cars[c]->get_component<WheelDrive>();
                Command cmd{};
                for (int w = 0; w < 4; ++w) {
                    const engine::WheelCollider* wheel = full.wheels[c * 4 + static_cast<size_t>(w)];
                    cmd.motor[w] = wheel->motor_torque;
                    cmd.brake[w] = wheel->brake_torque;
                    cmd.steer[w] = wheel->steer_angle;
                }
                cmd.cap = drive->maxSpeed;
                cmd.unit = drive->unit_factor();
                script.push_back(cmd);
            }
            if (f == kFrames) {
                for (engine::SceneObject* car : full.cars) recorded_end.push_back(car->transform().position());
            }
        }
    }
    City city;
    if (!city.build(n)) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    engine::Engine& eng = city.run->engine();
    // The same bodies and wheels, with no driver, wheel drive or crossing doing the work.
    std::vector<engine::Rigidbody*> bodies;
    std::vector<float> down_force;
    for (engine::SceneObject* car : city.cars) {
        WheelDrive* drive = car->get_component<WheelDrive>();
        down_force.push_back(drive->downForce);
        car->get_component<VehicleAI>()->set_enabled(false);
        drive->set_enabled(false);
        bodies.push_back(car->get_component<engine::Rigidbody>());
    }
    std::vector<Intersection*> crossings;
    eng.find_all(crossings);
    for (Intersection* x : crossings) x->set_enabled(false);
    btDiscreteDynamicsWorld& bw = eng.physics()->bullet_world();
    // What the drivers' rays see (cars, the player, obstacles) gets a filter bit of its own, so
    // that Bullet's own ray filter picks it out.
    constexpr int kSeen = 0x40;
    const unsigned mask = eng.find_first<TrafficSystem>()->ray_mask();
    for (int i = 0; i < bw.getNumCollisionObjects(); ++i) {
        btCollisionObject* o = bw.getCollisionObjectArray()[i];
        const auto* p = static_cast<const engine::PhysicsProxy*>(o->getUserPointer());
        if (p && !p->trigger && (p->ray_layers & mask) && o->getBroadphaseHandle()) {
            o->getBroadphaseHandle()->m_collisionFilterGroup |= kSeen;
        }
    }
    struct Ray final : btCollisionWorld::ClosestRayResultCallback {
        Ray(const btVector3& a, const btVector3& b, const btCollisionObject* self)
            : ClosestRayResultCallback(a, b), own(self) {
            m_collisionFilterMask = kSeen;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != own && ClosestRayResultCallback::needsCollision(proxy);
        }
        const btCollisionObject* own;
    };
    const float length = city.cars.front()->get_component<VehicleAI>()->raycastLength;
    int frame = 0;
    int done = 0;
    int rays = 0;
    std::vector<double> frame_us;
    frame_us.reserve(kFrames);
    for (auto _ : state) {
        const double t0 = thread_cpu_us();
        const Command* cmds = &script[static_cast<size_t>(frame) * static_cast<size_t>(n)];
        for (size_t c = 0; c < city.cars.size(); ++c) {
            const engine::Transform& t = city.cars[c]->transform();
            const glm::vec3 o = city.anchors[c]->transform().position();
            const glm::quat q = t.rotation();
            const btCollisionObject* own = bodies[c]->bullet_body();
            for (int r = 0; r < 7; ++r) {
                const float deg = -6.0f + 2.0f * static_cast<float>(r);
                const glm::vec3 d = glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)) * (q * glm::vec3(0, 0, 1));
                const btVector3 from(o.x, o.y, o.z);
                const glm::vec3 e = o + d * length;
                const btVector3 to(e.x, e.y, e.z);
                Ray cb(from, to, own);
                bw.rayTest(from, to, cb);
                ++rays;
                if (cb.hasHit()) break;
            }
            // Frame 0's commands were given by the drivers in the last settling frame.
            if (frame == 0) continue;
            const Command& cmd = cmds[c];
            for (int w = 0; w < 4; ++w) {
                engine::WheelCollider* wheel = city.wheels[c * 4 + static_cast<size_t>(w)];
                wheel->motor_torque = cmd.motor[w];
                wheel->brake_torque = cmd.brake[w];
                wheel->steer_angle = cmd.steer[w];
                glm::vec3 p;
                glm::quat r;
                wheel->get_world_pose(p, r);
                wheel->object().child(0)->transform().set_position_and_rotation(p, r);
            }
            engine::Rigidbody* body = bodies[c];
            glm::vec3 v = body->velocity();
            float speed = glm::length(v);
            if (speed * cmd.unit > cmd.cap && speed > 0.0f) {
                v = v / speed * (std::max(cmd.cap, 0.0f) / cmd.unit);
                body->set_velocity(v);
                speed = glm::length(v);
            }
            body->add_force(-t.up() * (down_force[c] * speed));
        }
        city.run->run_frame();
        const double t1 = thread_cpu_us();
        frame_us.push_back(t1 - t0);
        if (frame + 1 < kFrames) ++frame;
        ++done;
    }
    float drift = 0.0f;
    if (done == kFrames) {
        for (size_t c = 0; c < city.cars.size(); ++c) {
            drift = std::max(drift, glm::distance(city.cars[c]->transform().position(), recorded_end[c]));
        }
    }
    state.counters["drift_m"] = drift;
    state.counters["rays_per_car"] = static_cast<double>(rays) / std::max(done, 1) / n;
    report(state, frame_us, n);
}

}  // namespace

BENCHMARK(BM_City_Waypoint)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFrames);
BENCHMARK(BM_City_WaypointBare)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFrames);
