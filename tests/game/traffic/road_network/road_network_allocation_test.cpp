// A steady frame of road-network traffic must not touch the heap: vehicles test for blockers,
// wait at a zone and drive on in the crowd every frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/nav_section.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace engine;
using namespace Quenlor;
using namespace Quenlor::Traffic;

TEST(RoadNetworkAllocation, SteadyFramesOfTrafficAllocateNothing) {
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    NavWorld nav;
    nav.cache_dir = "none";
    PhysicsWorld physics;
    eng.add_module(&nav);
    eng.add_module(&physics);
    SceneObject* ground = eng.create_object("Road");
    ground->add_component<NavSurface>()->size = {4, 40};
    Road* road = ground->add_component<Road>();
    SceneObject* end = eng.create_object("End");
    end->transform().set_position({0, 0, 19});
    NavConnection* connection = end->add_component<NavConnection>();
    road->connections = {connection};

    std::vector<Vehicle*> cars;
    for (int i = 0; i < 40; ++i) {
        SceneObject* car = eng.create_object("Car");
        car->set_tag("Gib");
        car->transform().set_position({-1.5f + (i % 4) * 1.0f, 0, -19.0f + (i / 4) * 1.2f});
        car->add_component<NavMeshAgent>()->radius = 0.15f;
        car->add_component<Rigidbody>()->isKinematic = true;
        car->add_component<BoxCollider>()->size = {0.3f, 0.2f, 0.5f};
        SceneObject* front = eng.create_object("Front", car);
        front->set_layer(layers::kIgnoreRaycast);
        front->transform().set_local_position({0, 0.1f, 0.3f});
        Vehicle* v = car->add_component<Vehicle>();
        v->front = front;
        cars.push_back(v);
    }
    for (int i = 0; i < 5; ++i) eng.run_frame();
    road->StartOnce();
    for (Vehicle* v : cars) v->Initialize(road, connection);
    // Every fourth car waits at a closed zone for the whole run.
    SceneObject* zone_object = eng.create_object("Zone");
    WaitZone* zone = zone_object->add_component<WaitZone>();
    zone->type = TrafficType::Vehicle;
    for (size_t i = 0; i < cars.size(); i += 4) {
        cars[i]->m_CurrentWaitZone = zone;
        cars[i]->m_IsWaiting = true;
    }
    for (int i = 0; i < 120; ++i) eng.run_frame();

    test_support::AllocationCounter count;
    for (int i = 0; i < 300; ++i) eng.run_frame();
    const size_t allocations = count.allocations();  // Bullet's included
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(cars[0]->isWaiting());
    // The front row has nobody ahead and drives on; the rows behind stop for the cars ahead.
    EXPECT_GT(cars[39]->object().transform().position().z, -8.0f);
}

}  // namespace
