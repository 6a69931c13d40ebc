// The city's waypoint traffic, headless: one simulated frame (drivers, crossings, physics,
// transforms; no rendering) with N computer cars on the city's lane network, against the
// same N cars' bare work in the same world: seven Bullet ray casts per car, the wheel-collider
// step and the wheel-model transform writes, issued directly in a loop.
//
// Each iteration is one frame; p50_us and p99_us are the frame-time distribution, per_car_us
// the median frame divided by N. Compare with repetitions and interleaving:
//   parkade_bench --benchmark_filter=BM_City --benchmark_repetitions=5 \
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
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
            engine::SceneObject* car = eng.instantiate("city/TrafficCar", at, q, old);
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

void report(benchmark::State& state, std::vector<double>& frame_us, int n) {
    std::sort(frame_us.begin(), frame_us.end());
    const auto at = [&](double q) {
        return frame_us[static_cast<size_t>(q * static_cast<double>(frame_us.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["per_car_us"] = at(0.5) / n;
}

template <class Frame>
void time_frames(benchmark::State& state, int n, Frame&& frame) {
    std::vector<double> frame_us;
    frame_us.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (frame_us.size() < frame_us.capacity()) {
            frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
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
    City city;
    if (!city.build(n)) {
        state.SkipWithError("the City scene did not load");
        return;
    }
    engine::Engine& eng = city.run->engine();
    // The same bodies and wheels, with no driver, wheel drive or crossing doing the work.
    for (engine::SceneObject* car : city.cars) {
        car->get_component<VehicleAI>()->set_enabled(false);
        car->get_component<WheelDrive>()->set_enabled(false);
    }
    std::vector<Intersection*> crossings;
    eng.find_all(crossings);
    for (Intersection* x : crossings) x->set_enabled(false);
    btDiscreteDynamicsWorld& bw = eng.physics()->bullet_world();
    int hits = 0;
    time_frames(state, n, [&] {
        for (size_t c = 0; c < city.cars.size(); ++c) {
            const engine::Transform& t = city.cars[c]->transform();
            const glm::vec3 o = city.anchors[c]->transform().position();
            const glm::quat q = t.rotation();
            for (int r = 0; r < 7; ++r) {
                const float deg = -6.0f + 2.0f * static_cast<float>(r);
                const glm::vec3 d = q * glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
                const btVector3 from(o.x, o.y, o.z);
                const glm::vec3 e = o + d * 7.0f;
                const btVector3 to(e.x, e.y, e.z);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
                bw.rayTest(from, to, cb);
                hits += cb.hasHit() ? 1 : 0;
            }
            for (int w = 0; w < 4; ++w) {
                engine::WheelCollider* wheel = city.wheels[c * 4 + static_cast<size_t>(w)];
                const bool rear = wheel->transform().local_position().z < 0.0f;
                wheel->motor_torque = rear ? 300.0f : 0.0f;
                wheel->steer_angle = 0.0f;
                glm::vec3 p;
                glm::quat r;
                wheel->get_world_pose(p, r);
                wheel->object().child(0)->transform().set_position_and_rotation(p, r);
            }
        }
        city.run->run_frame();
    });
    benchmark::DoNotOptimize(hits);
}

}  // namespace

BENCHMARK(BM_City_Waypoint)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_City_WaypointBare)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
