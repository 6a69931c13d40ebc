// The City's road-network district: cars, pedestrians and a train on the navigation mesh from
// the first frame, moving, waiting at the junctions' closed zones, never off the mesh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/junction.h"
#include "tests/e2e/game_run.h"

namespace {

using Quenlor::Agent;
using Quenlor::TrafficType;
using Quenlor::Vehicle;
using Quenlor::Traffic::Train;

// Sorts the City's road agents by kind, then watches whether they move, wait and stay on the
// navigation mesh. The groups are filled once, after the first frame, and hold plain pointers to
// agents that the engine's scene keeps. The test records start positions, steps 150 frames while
// sampling who waits, and compares positions by index, so the groups must keep their order
// throughout.
struct Census {
    std::vector<Vehicle*> cars;
    std::vector<Agent*> pedestrians;
    std::vector<Train*> engines, carriages;
};

// Train is tested before Vehicle, so a train never lands among the cars even if it is a Vehicle
// too. An agent that is neither of these nor a pedestrian is left out.
Census census(engine::Engine& eng) {
    Census c;
    std::vector<Agent*> agents;
    eng.find_all(agents);
    for (Agent* a : agents) {
        if (auto* t = dynamic_cast<Train*>(a)) {
            (t->m_CarriageIndex == 0 ? c.engines : c.carriages).push_back(t);
        } else if (auto* v = dynamic_cast<Vehicle*>(a)) {
            c.cars.push_back(v);
        } else if (a->type == TrafficType::Pedestrian) {
            c.pedestrians.push_back(a);
        }
    }
    return c;
}

// The result has the same order and length as the agents, which moved() relies on.
template <class T>
std::vector<glm::vec3> positions(const std::vector<T*>& agents) {
    std::vector<glm::vec3> out;
    for (T* a : agents) out.push_back(a->object().transform().position());
    return out;
}

// Counts agents now more than the given distance from their earlier position, in a straight line;
// one that drove round and came back does not count. The positions must come from the same vector,
// unchanged since.
template <class T>
int moved(const std::vector<T*>& agents, const std::vector<glm::vec3>& before, float metres) {
    int n = 0;
    for (size_t i = 0; i < agents.size(); ++i)
        n += glm::distance(agents[i]->object().transform().position(), before[i]) > metres;
    return n;
}

TEST(CityRoadNetwork, CarsPedestriansAndATrainStartOnTheMeshAndMoveOrWait) {
    // Starts before the run is built, so that messages from loading and spawning are caught as
    // well.
    engine::log::Capture capture;
    capture.silence(true);
    e2e::GameRun run(e2e::temp_prefs("city_roads"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("City"));
    ASSERT_EQ(run.run(1), 1);  // the traffic system spawns at its start
    const Census c = census(*run.engine);
    EXPECT_GE(c.cars.size(), 150u);
    EXPECT_GE(c.pedestrians.size(), 300u);
    // Fatal, because engines[0] is used below.
    ASSERT_EQ(c.engines.size(), 1u);
    EXPECT_EQ(c.carriages.size(), 4u);
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("NavMeshAgent"), std::string::npos) << line;  // off the mesh, crowd full
        EXPECT_EQ(line.find("Nav: cannot"), std::string::npos) << line;
    }
    const auto cars0 = positions(c.cars);
    const auto walkers0 = positions(c.pedestrians);
    const glm::vec3 train0 = c.engines[0]->object().transform().position();

    int cars_waiting = 0, walkers_waiting = 0;
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(run.run(1), 1);
        // Samples after every tenth frame, 15 times in all. The sums count agents per sample, so
        // one car waiting throughout adds 15.
        if (i % 10 != 9) continue;
        for (Vehicle* v : c.cars) cars_waiting += v->isWaiting();
        for (Agent* a : c.pedestrians) walkers_waiting += a->isWaiting();
    }
    int off_mesh = 0;
    for (Vehicle* v : c.cars) off_mesh += !v->agent()->is_on_nav_mesh();
    for (Agent* a : c.pedestrians) off_mesh += !a->agent()->is_on_nav_mesh();
    EXPECT_EQ(off_mesh, 0);
    // Cars at red may stand, so only more than half must have moved: with 150 cars, at least 76.
    EXPECT_GT(moved(c.cars, cars0, 5.0f), static_cast<int>(c.cars.size()) / 2) << "cars drive off";
    EXPECT_GT(moved(c.pedestrians, walkers0, 1.5f), static_cast<int>(c.pedestrians.size()) * 2 / 3)
        << "pedestrians walk";
    EXPECT_GT(glm::distance(c.engines[0]->object().transform().position(), train0), 10.0f) << "the train runs";
    EXPECT_GT(cars_waiting, 0) << "cars wait at red";
    EXPECT_GT(walkers_waiting, 0) << "pedestrians wait at closed crossings";
    // The capture still holds every line since before loading, so this covers the start as well as
    // the drive.
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("Traffic: "), std::string::npos) << line;
    }
}

}  // namespace
