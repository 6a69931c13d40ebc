// Road-network traffic on small fixtures: speeds, junction phases, wait zones, train
// carriages and the bookkeeping of sections.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/junction.h"
#include "game/traffic/road_network/nav_section.h"
#include "game/traffic/road_network/traffic_system.h"

namespace {

using namespace engine;
using namespace Quenlor;
using namespace Quenlor::Traffic;

// Only navigation is added as a module, not physics, so no trigger fires by itself: tests hand
// colliders to OnTriggerEntered() or call Initialize() directly.
class RoadNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        nav.cache_dir = "none";
        eng.add_module(&nav);
    }
    // The position is the centre, size.x runs along x and size.y along z: {4, 24} at z = 10 covers
    // z from -2 to 22.
    void surface(glm::vec3 at, glm::vec2 size, NavArea area) {
        auto* s = eng.create_object("Surface")->add_component<NavSurface>();
        s->object().transform().set_position(at);
        s->size = size;
        s->surface = area;
    }
    template <class T>
    T* object_with(const char* name, const char* tag = "") {
        SceneObject* o = eng.create_object(name);
        o->set_tag(tag);
        return o->add_component<T>();
    }
    // A new zone is closed until set_canPass(true) or a junction opens it. The collider is there
    // to be passed to OnTriggerEntered(), which is how an agent learns of the zone.
    WaitZone* zone(TrafficType type) {
        WaitZone* z = object_with<WaitZone>("Zone", "WaitZone");
        z->object().add_component<BoxCollider>()->isTrigger = true;
        z->type = type;
        return z;
    }
    // Moves the navigation agents by n steps of 0.02 s without running an engine frame, so a test
    // that needs component updates must call them itself or run frames as well.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            nav.begin_frame(eng);
            nav.physics_step(eng, 0.02f);
        }
    }

    // Declared before the engine, so it is destroyed after it and the engine never outlives a
    // module it was given.
    NavWorld nav;
    // The content directory is where the train test's prefabs come from; the fixed step matches
    // the one in steps().
    Engine eng{EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f}};
};

TEST_F(RoadNetworkTest, SpeedsAreKphTimesTwoHundredthsCappedByTheSectionLimit) {
    EXPECT_FLOAT_EQ(TrafficSystem::GetAgentSpeedFromKPH(20), 0.4f);
    EXPECT_FLOAT_EQ(TrafficSystem::GetAgentSpeedFromKPH(0), 0.0f);
    struct Case {
        int maxSpeed, speedLimit;
        float speed;
    };
    // The lower of the two limits counts: min(20, 50) gives 20 * 0.02 = 0.4, min(20, 10) gives
    // 0.2, and equal limits of 30 give 0.6.
    for (Case c : {Case{20, 50, 0.4f}, Case{20, 10, 0.2f}, Case{30, 30, 0.6f}}) {
        Road* road = object_with<Road>("Road");
        Vehicle* v = object_with<Vehicle>("Car");
        // Both limits are set before Initialize(), as the speed is checked right after it with no
        // frame in between.
        v->maxSpeed = c.maxSpeed;
        road->speedLimit = c.speedLimit;
        v->Initialize(road, nullptr);
        EXPECT_FLOAT_EQ(v->speed(), c.speed) << c.maxSpeed << " on " << c.speedLimit;
    }
}

TEST_F(RoadNetworkTest, TimedJunctionOpensClosesAndChangesPhasesOnTime) {
    Junction* j = object_with<Junction>("Junction");
    WaitZone* a = zone(TrafficType::Vehicle);
    WaitZone* b = zone(TrafficType::Vehicle);
    // The two phases mirror each other, so each zone is open in one and closed in the other.
    j->phases.resize(2);
    j->phases[0].positiveZones = {a};
    j->phases[0].negativeZones = {b};
    j->phases[1].positiveZones = {b};
    j->phases[1].negativeZones = {a};
    // Started by hand, because this test runs no engine frames and calls update() itself.
    j->StartOnce();
    struct Expect {
        float at;
        int phase;
        bool a_open, b_open;
    };
    // Frames of 0.5 s: a phase's zones are open for its first half and closed for the second;
    // the clock passes 5 s at 5.5 s, so phase 1 runs from 5.5 s and closes its zones at 8.5 s.
    const Expect table[] = {{0.5f, 0, true, false},  {2.5f, 0, true, false}, {3.0f, 0, false, false},
                            {5.5f, 1, false, true},  {7.5f, 1, false, true}, {8.0f, 1, false, true},
                            {8.5f, 1, false, false}, {11.0f, 0, true, false}};
    // Both limits must be passed, not just reached: at 2.5 s zone a is still open and at 3.0 s it
    // is closed. Phase 1 begins at 5.5 s with its timer at 0, so at 8.0 s the timer is again
    // exactly 2.5 and b stays open until 8.5 s.
    float t = 0;
    for (const Expect& e : table) {
        // The small margin keeps a rounding error in t from adding one more half-second update.
        while (t < e.at - 1e-4f) {
            eng.time().delta_time = 0.5f;
            j->update();
            t += 0.5f;
        }
        EXPECT_EQ(j->m_CurrentPhase, e.phase) << "at " << e.at;
        EXPECT_EQ(a->canPass(), e.a_open) << "at " << e.at;
        EXPECT_EQ(b->canPass(), e.b_open) << "at " << e.at;
    }
    // One frame longer than the interval ends the phase and starts the next at once.
    eng.time().delta_time = 6.0f;
    // Phase 0 had just begun at 11.0 s. A step of 6 s passes its 5 s once, so the junction moves
    // on by one phase, and the extra second is dropped: the timer restarts at 0, not 1.
    j->update();
    EXPECT_EQ(j->m_CurrentPhase, 1);
    EXPECT_TRUE(b->canPass());
    EXPECT_FLOAT_EQ(j->m_PhaseTimer, 0.0f);
}

TEST_F(RoadNetworkTest, WaitZoneHoldsAPedestrianOfItsTypeUntilItOpens) {
    surface({0, 0, 0}, {6, 6}, NavArea::Pavement);
    SceneObject* walker = eng.create_object("Walker");
    // Kept inactive while it is put together, so the agent wakes with its walkable area already
    // set and finds the pavement.
    walker->set_active(false);
    walker->add_component<NavMeshAgent>()->walkableFlags = kNavPavement;
    Agent* agent = walker->add_component<Agent>();
    walker->set_active(true);
    ASSERT_TRUE(agent->agent()->is_on_nav_mesh());
    ASSERT_TRUE(agent->agent()->set_destination({2, 0, 2}));

    WaitZone* cars = zone(TrafficType::Vehicle);
    // A zone for another type of traffic is ignored even though it is closed.
    agent->OnTriggerEntered(*cars->object().get_component<Collider>());
    EXPECT_FALSE(agent->isWaiting());

    WaitZone* near = zone(TrafficType::Pedestrian);
    agent->OnTriggerEntered(*near->object().get_component<Collider>());
    EXPECT_TRUE(agent->isWaiting());
    // The destination is still set, so over these 0.6 s only the waiting keeps the walker in
    // place.
    for (int i = 0; i < 30; ++i) {
        agent->Step();
        steps(1);
    }
    EXPECT_LT(glm::length(walker->transform().position()), 0.05f);

    near->set_canPass(true);
    // The agent notices the open zone in its own Step(), so one is needed before the wait is
    // checked.
    agent->Step();
    EXPECT_FALSE(agent->isWaiting());
    steps(30);
    EXPECT_GT(glm::length(walker->transform().position()), 0.1f);

    // The far side of the crossing it waited at does not hold it, closed or not.
    WaitZone* far = zone(TrafficType::Pedestrian);
    // This zone is closed and of the walker's type, so without the link to near it would hold the
    // walker just as near did.
    far->opposite = near;
    agent->OnTriggerEntered(*far->object().get_component<Collider>());
    EXPECT_FALSE(agent->isWaiting());
}

// A vehicle that reaches the connection it heads for takes that connection's section even when
// no trigger told it (round a small junction the next section's trigger could be entered
// before the one of the section it was leaving, and the vehicle stood on its goal for ever).
TEST_F(RoadNetworkTest, AVehicleStandingOnItsNextConnectionTakesItsSection) {
    surface({0, 0, 10}, {4, 24}, NavArea::Road);
    Road* here = object_with<Road>("Here");
    Road* next = object_with<Road>("Next");
    Road* after = object_with<Road>("After");
    // The route is a chain: the car leaves here for entry, which belongs to next, and entry leads
    // on to beyond, which belongs to after.
    NavConnection* entry = object_with<NavConnection>("Entry", "RoadConnection");
    NavConnection* beyond = object_with<NavConnection>("Beyond", "RoadConnection");
    entry->object().transform().set_position({0, 0, 6});
    beyond->object().transform().set_position({0, 0, 18});
    next->connections = {entry};
    // Raised together with the car's maxSpeed, since the lower one counts; 200 gives 200 * 0.02 =
    // 4 units a second.
    next->speedLimit = 200;
    after->connections = {beyond};
    entry->outConnections = {beyond};
    SceneObject* o = eng.create_object("Car");
    o->set_active(false);
    // The car may halt up to 0.5 short of its goal, so reaching a connection cannot mean standing
    // exactly on it.
    o->add_component<NavMeshAgent>()->stoppingDistance = 0.5f;
    Vehicle* car = o->add_component<Vehicle>();
    car->maxSpeed = 200;
    o->set_active(true);
    eng.run_frame();  // the sections start
    car->Initialize(here, entry);
    // Stops as soon as the section changes; the cap of 400 turns a car that is stuck into a failed
    // expectation instead of an endless loop.
    for (int i = 0; i < 400 && car->m_CurrentNavSection.get() != next; ++i) {
        eng.run_frame();
        steps(1);
    }
    EXPECT_EQ(car->m_CurrentNavSection.get(), next);
    EXPECT_EQ(car->m_CurrentOutConnection.get(), beyond);
    // Changing section moves the registration too: the old section must let go of the car and the
    // new one hold it exactly once.
    EXPECT_TRUE(here->m_CurrentVehicles.empty());
    ASSERT_EQ(next->m_CurrentVehicles.size(), 1u);
    for (int i = 0; i < 200; ++i) {
        eng.run_frame();
        steps(1);
    }
    // 12 lies halfway between entry at 6 and beyond at 18, so the car cannot just have stayed near
    // entry.
    EXPECT_GT(o->transform().position().z, 12.0f) << "it drives on towards the next connection";
}

TEST_F(RoadNetworkTest, TrainCarriagesFollowTheEngineAtTheirSpacing) {
    surface({0, 0, 10}, {1, 24}, NavArea::Rail);
    TrafficSystem* traffic = object_with<TrafficSystem>("Traffic");
    // Set before the train is initialized, because its carriages are made from this prefab.
    // Spawning on start is off so that no other traffic joins in.
    traffic->trainCarriagePrefab = "RoadTrainCarriage";
    traffic->spawnOnStart = false;
    Track* track = object_with<Track>("Track");
    NavConnection* end = object_with<NavConnection>("End", "RoadConnection");
    end->object().transform().set_position({0, 0, 21});
    track->connections = {end};

    SceneObject* train = eng.scenes().instantiate("RoadTrain", {0, 0, 3});
    ASSERT_NE(train, nullptr);
    Train* engine_car = train->get_component<Train>();
    engine_car->Initialize(track, end);
    std::vector<Train*> carriages;
    train->get_components_in_children(carriages);
    ASSERT_EQ(carriages.size(), 3u);  // the engine and its two carriages
    EXPECT_EQ(carriages[1]->m_CarriageIndex, 1);
    EXPECT_EQ(carriages[2]->m_CarriageIndex, 2);
    // Each carriage starts its index times 1.05 behind the engine at z = 3, so at 1.95 and 0.90,
    // both still on the rails that begin at -2.
    EXPECT_NEAR(carriages[1]->object().transform().position().z, 3 - 1.05f, 1e-3f);
    EXPECT_NEAR(carriages[2]->object().transform().position().z, 3 - 2.10f, 1e-3f);
    ASSERT_EQ(track->m_CurrentVehicles.size(), 1u);  // only the engine registers

    // Eight seconds of navigation steps. The spacing tolerance grows from 0.001 to 0.15 because
    // the carriages are now moving rather than freshly placed.
    steps(400);
    const float z0 = carriages[0]->object().transform().position().z;
    const float z1 = carriages[1]->object().transform().position().z;
    const float z2 = carriages[2]->object().transform().position().z;
    EXPECT_GT(z0, 5.0f);
    EXPECT_NEAR(z0 - z1, 1.05f, 0.15f);
    EXPECT_NEAR(z1 - z2, 1.05f, 0.15f);
}

TEST_F(RoadNetworkTest, RemovingAVehicleTwiceWarnsOnceAndDestroyedVehiclesLeaveTheirSection) {
    // Set up before the first registration so that no warning is missed.
    log::Capture capture;
    capture.silence(true);
    Junction* crossing = object_with<Junction>("Crossing");
    Vehicle* car = object_with<Vehicle>("Car");
    crossing->RegisterVehicle(car, true);
    crossing->RegisterVehicle(car, true);
    crossing->RegisterVehicle(car, false);
    // Registrations are counted, not merged: two entries, less one, leave one. The next removal
    // empties the list, and only the one after that finds nothing and warns.
    EXPECT_EQ(crossing->m_CurrentVehicles.size(), 1u);
    crossing->RegisterVehicle(car, false);
    crossing->RegisterVehicle(car, false);
    int warnings = 0;
    // Matched as a substring, so anything the log puts around the message does not matter. The
    // text says Road for a junction too and ends with the object's name.
    for (const std::string& l : capture.lines())
        warnings +=
            l.find("Traffic: Attempted to remove non-existing vehicle from Road: Crossing") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    // Two trains hold an on-demand crossing; one of them is destroyed while it is held.
    Train* t1 = object_with<Train>("Train1");
    Train* t2 = object_with<Train>("Train2");
    t1->Initialize(crossing, nullptr);
    t2->Initialize(crossing, nullptr);
    EXPECT_TRUE(crossing->HasActiveTrains());
    // The destroyed train never unregisters by a call from the test; after one frame its entry
    // must be gone, leaving a live one rather than an empty handle.
    t2->object().destroy();
    eng.run_frame();
    ASSERT_EQ(crossing->m_CurrentVehicles.size(), 1u);
    EXPECT_TRUE(crossing->m_CurrentVehicles[0]);
    // Having active trains is more than having a train in the list: t1 is still registered here,
    // yet the answer is no.
    EXPECT_FALSE(crossing->HasActiveTrains());
}

}  // namespace
