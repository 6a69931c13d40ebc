// Physics costs per car: the traffic's obstacle ray fan through PhysicsWorld::raycast against
// the same rays through bare Bullet on the same world, and the physics step of cars on four
// raycast wheels against the same cars as Bullet's own raycast vehicles.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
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

constexpr float kTile = 20.0f;  // ground tiles, as a level's road pieces are laid
constexpr int kLaneCars = 20;   // cars side by side, 4 m apart; rows 7 m apart nose to tail
constexpr float kWheelRadius = 0.35f;
constexpr float kSuspension = 0.2f;
constexpr float kMotorTorque = 50.0f;  // per wheel
constexpr float kCarMass = 1200.0f;
const glm::vec3 kWheelAt[4] = {
    {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};

glm::vec3 car_position(int i) {
    return {static_cast<float>(i % kLaneCars) * 4.0f, 0.55f, static_cast<float>(i / kLaneCars) * 7.0f};
}

// Centres of the tiles under n cars, with a tile of margin on every side.
template <class Place>
void lay_tiles(int n, Place&& place) {
    const int rows = (n + kLaneCars - 1) / kLaneCars;
    const float x1 = (kLaneCars - 1) * 4.0f + kTile;
    const float z1 = static_cast<float>(rows - 1) * 7.0f + kTile;
    for (float x = -kTile; x <= x1; x += kTile) {
        for (float z = -kTile; z <= z1; z += kTile) place(glm::vec3(x, -0.5f, z));
    }
}

struct Traffic {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    std::vector<SceneObject*> cars;

    explicit Traffic(int n) {
        eng.add_module(&world);
        lay_tiles(n, [&](const glm::vec3& at) {
            SceneObject* g = eng.create_object("Ground");
            g->transform().set_position(at);
            g->add_component<BoxCollider>()->size = {kTile, 1, kTile};
        });
        for (int i = 0; i < n; ++i) {
            SceneObject* car = eng.create_object("Car");
            car->set_layer(kAutonomousLayer);
            car->transform().set_position(car_position(i));
            car->add_component<Rigidbody>()->mass = kCarMass;
            auto* box = car->add_component<BoxCollider>();
            box->size = {1.8f, 0.6f, 4.2f};
            box->center = {0, 0.2f, 0};
            for (const glm::vec3& p : kWheelAt) {
                SceneObject* w = eng.create_object("Wheel", car);
                w->transform().set_local_position(p);
                auto* wheel = w->add_component<WheelCollider>();
                wheel->radius = kWheelRadius;
                wheel->suspensionDistance = kSuspension;
                wheel->motor_torque = kMotorTorque;
            }
            cars.push_back(car);
        }
        for (int i = 0; i < 10; ++i) eng.run_frame();  // built and settled
    }

    double grounded_share() const {
        int wheels = 0, grounded = 0;
        for (SceneObject* car : cars) {
            for (const auto& child : car->children()) {
                if (const auto* w = child->get_component<WheelCollider>()) {
                    ++wheels;
                    grounded += w->is_grounded() ? 1 : 0;
                }
            }
        }
        return wheels ? static_cast<double>(grounded) / wheels : 0.0;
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

// A fixture lives this many steps, then a fresh one is built (untimed): under full torque a
// car gains about a metre in that time, so every car stays on its tile with four wheels down
// and each step times the same work.
constexpr int kStepsPerFixture = 100;

// The physics step of cars on four raycast wheels each, under full torque.
void BM_Cars_Step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto traffic = std::make_unique<Traffic>(n);
    int steps = 0;
    double grounded = 1.0;  // the lowest share of wheels on the ground seen
    for (auto _ : state) {
        if (steps == kStepsPerFixture) {
            state.PauseTiming();
            grounded = std::min(grounded, traffic->grounded_share());
            traffic.reset();  // first: engines must end in the reverse order they began
            traffic = std::make_unique<Traffic>(n);
            steps = 0;
            state.ResumeTiming();
        }
        traffic->world.physics_step(traffic->eng, 0.02f);
        ++steps;
    }
    grounded = std::min(grounded, traffic->grounded_share());
    state.counters["grounded"] = grounded;
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The anchor: the same cars, tiles and step as bare Bullet, each car a btRaycastVehicle with the
// same chassis, wheels, suspension and drive force. Bullet's vehicle rates are per unit of
// chassis mass, so the spring and damper are divided by it.
struct BulletTraffic {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape tile_shape{btVector3(kTile * 0.5f, 0.5f, kTile * 0.5f)};
    btBoxShape body_box{btVector3(0.9f, 0.3f, 2.1f)};
    btCompoundShape chassis;
    btDefaultVehicleRaycaster raycaster{&world};
    std::vector<std::unique_ptr<btRigidBody>> tiles;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    explicit BulletTraffic(int n) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static bodies: Bullet's vehicle ray caster only stands on rigid bodies.
        lay_tiles(n, [&](const glm::vec3& at) {
            auto tile = std::make_unique<btRigidBody>(0.0f, nullptr, &tile_shape);
            tile->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            world.addRigidBody(tile.get());
            tiles.push_back(std::move(tile));
        });
        chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.2f, 0)), &body_box);
        btVector3 inertia;
        chassis.calculateLocalInertia(kCarMass, inertia);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 35000.0f / kCarMass;
        tuning.m_suspensionDamping = 4500.0f / kCarMass;
        tuning.m_suspensionCompression = 4500.0f / kCarMass;
        tuning.m_maxSuspensionTravelCm = kSuspension * 100.0f;
        for (int i = 0; i < n; ++i) {
            const glm::vec3 p = car_position(i);
            states.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(kCarMass, states.back().get(), &chassis, inertia));
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int k = 0; k < 4; ++k) {
                const glm::vec3& at = kWheelAt[k];
                vehicle->addWheel(btVector3(at.x, at.y, at.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), kSuspension,
                                  kWheelRadius, tuning, k < 2);
                vehicle->applyEngineForce(kMotorTorque / kWheelRadius, k);
            }
            world.addVehicle(vehicle.get());
            bodies.push_back(std::move(body));
            vehicles.push_back(std::move(vehicle));
        }
        for (int i = 0; i < 10; ++i) world.stepSimulation(0.02f, 0);  // settled
    }
    ~BulletTraffic() {
        for (auto& v : vehicles) world.removeVehicle(v.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& t : tiles) world.removeRigidBody(t.get());
    }

    double grounded_share() const {
        int wheels = 0, grounded = 0;
        for (const auto& v : vehicles) {
            for (int k = 0; k < v->getNumWheels(); ++k) {
                ++wheels;
                grounded += v->getWheelInfo(k).m_raycastInfo.m_isInContact ? 1 : 0;
            }
        }
        return wheels ? static_cast<double>(grounded) / wheels : 0.0;
    }
};

void BM_Cars_BulletVehicle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto traffic = std::make_unique<BulletTraffic>(n);
    int steps = 0;
    double grounded = 1.0;  // the lowest share of wheels on the ground seen
    for (auto _ : state) {
        if (steps == kStepsPerFixture) {
            state.PauseTiming();
            grounded = std::min(grounded, traffic->grounded_share());
            traffic.reset();
            traffic = std::make_unique<BulletTraffic>(n);
            steps = 0;
            state.ResumeTiming();
        }
        traffic->world.stepSimulation(0.02f, 0);
        ++steps;
    }
    grounded = std::min(grounded, traffic->grounded_share());
    state.counters["grounded"] = grounded;
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RayFan_Engine)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayFan_Bullet)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cars_Step)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cars_BulletVehicle)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
