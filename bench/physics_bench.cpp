// Physics costs per car: the traffic's obstacle ray fan through PhysicsWorld::raycast against
// the same rays through bare Bullet on the same world, and the physics step of cars on four
// raycast wheels.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace {

using namespace engine;

constexpr int kAutonomousLayer = 9;
constexpr float kRayLength = 5.0f;
constexpr int kFanRays = 7;  // -6, -4 ... 6 degrees

struct Traffic {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    std::vector<SceneObject*> cars;

    explicit Traffic(int n) {
        eng.add_module(&world);
        SceneObject* g = eng.create_object("Ground");
        g->transform().set_position({0, -0.5f, 0});
        g->add_component<BoxCollider>()->size = {4000, 1, 4000};
        // Lanes of cars 7 m apart nose to tail, 4 m apart side by side: each fan sees the car ahead.
        for (int i = 0; i < n; ++i) {
            SceneObject* car = eng.create_object("Car");
            car->set_layer(kAutonomousLayer);
            car->transform().set_position(
                {static_cast<float>(i % 20) * 4.0f, 0.55f, static_cast<float>(i / 20) * 7.0f});
            car->add_component<Rigidbody>()->mass = 1200;
            auto* box = car->add_component<BoxCollider>();
            box->size = {1.8f, 0.6f, 4.2f};
            box->center = {0, 0.2f, 0};
            const glm::vec3 at[4] = {
                {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
            for (const glm::vec3& p : at) {
                SceneObject* w = eng.create_object("Wheel", car);
                w->transform().set_local_position(p);
                w->add_component<WheelCollider>()->motor_torque = 50.0f;
            }
            cars.push_back(car);
        }
        for (int i = 0; i < 10; ++i) eng.run_frame();  // built and settled
    }
};

// One fan per car, from the nose, as the traffic driver casts it.
template <class Cast>
void fan(const std::vector<SceneObject*>& cars, Cast&& cast) {
    for (SceneObject* car : cars) {
        const Transform& t = car->transform();
        const glm::vec3 origin = t.transform_point({0, 0.3f, 2.2f});
        const glm::quat q = t.rotation();
        for (int r = 0; r < kFanRays; ++r) {
            const float deg = -6.0f + 2.0f * static_cast<float>(r);
            const glm::vec3 dir = q * glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
            cast(origin, dir);
        }
    }
}

void BM_RayFan_Engine(benchmark::State& state) {
    Traffic traffic(static_cast<int>(state.range(0)));
    const unsigned mask = layers::bit(kAutonomousLayer) | layers::bit(layers::kDefault);
    int hits = 0;
    for (auto _ : state) {
        fan(traffic.cars, [&](const glm::vec3& o, const glm::vec3& d) {
            RaycastHit hit;
            hits += traffic.world.raycast(o, d, hit, kRayLength, mask) ? 1 : 0;
        });
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RayFan_Bullet(benchmark::State& state) {
    Traffic traffic(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& bw = traffic.world.bullet_world();
    int hits = 0;
    for (auto _ : state) {
        fan(traffic.cars, [&](const glm::vec3& o, const glm::vec3& d) {
            const btVector3 from(o.x, o.y, o.z);
            const glm::vec3 e = o + d * kRayLength;
            const btVector3 to(e.x, e.y, e.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // as the engine casts
            bw.rayTest(from, to, cb);
            hits += cb.hasHit() ? 1 : 0;
        });
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Cars_Step(benchmark::State& state) {
    Traffic traffic(static_cast<int>(state.range(0)));
    for (auto _ : state) traffic.world.physics_step(traffic.eng, 0.02f);
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RayFan_Engine)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayFan_Bullet)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cars_Step)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
