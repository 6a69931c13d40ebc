// A train on a loop of tracks: at each corner it takes the next track and drives on, lap
// after lap, with its carriages behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/nav_section.h"
#include "game/traffic/road_network/traffic_system.h"

namespace {

using namespace engine;
using namespace Quenlor;
using namespace Quenlor::Traffic;

TEST(TrainLoop, ATrainOnALoopOfTracksKeepsGoingRoundWithItsCarriages) {
    game::register_game_types();
    Engine eng{EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f}};
    NavWorld nav;
    nav.cache_dir = "none";
    PhysicsWorld physics;
    eng.add_module(&nav);
    eng.add_module(&physics);
    // A square of rails 8 on a side; each side is a track whose connection covers its first
    // corner and sends trains on to the next corner.
    const glm::vec3 corners[4] = {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}, {0, 0, 8}};
    std::vector<Track*> tracks;
    std::vector<NavConnection*> starts;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = corners[i], b = corners[(i + 1) % 4];
        SceneObject* side = eng.create_object("Side");
        side->transform().set_position((a + b) * 0.5f);
        auto* bed = side->add_component<NavSurface>();
        bed->surface = NavArea::Rail;
        bed->size = a.z == b.z ? glm::vec2(8.6f, 0.6f) : glm::vec2(0.6f, 8.6f);
        tracks.push_back(side->add_component<Track>());
        SceneObject* start = eng.create_object("Start");
        start->set_tag("RoadConnection");
        start->transform().set_position(a + glm::vec3(0, 0.15f, 0));
        auto* box = start->add_component<BoxCollider>();
        box->isTrigger = true;
        box->size = {0.7f, 0.3f, 0.7f};
        starts.push_back(start->add_component<NavConnection>());
        tracks.back()->connections = {starts.back()};
    }
    for (int i = 0; i < 4; ++i) starts[i]->outConnections = {starts[(i + 1) % 4]};
    TrafficSystem* traffic = eng.create_object("Traffic")->add_component<TrafficSystem>();
    traffic->trainCarriagePrefab = "RoadTrainCarriage";
    traffic->spawnOnStart = false;
    eng.run_frame();

    SceneObject* train =
        eng.scenes().instantiate("RoadTrain", {3.5f, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    ASSERT_NE(train, nullptr);
    Train* engine_car = train->get_component<Train>();
    engine_car->Initialize(tracks[0], starts[1]);
    std::vector<Train*> carriages;
    train->get_components_in_children(carriages);
    ASSERT_EQ(carriages.size(), 3u);
    for (Train* t : carriages) t->agent()->set_speed(2.0f);

    // A lap is 32 at up to 2 a second, slowing at the corners: 40 seconds hold two laps.
    // Carriages ride the engine's way 1.05 apart along it, so the straight distance between
    // neighbours is 1.05 on the straights and no less than about 0.75 round a corner; each
    // driving its own agent they used to bunch up and string out.
    int switches = 0;
    NavSection* last = tracks[0];
    float nearest = 1e9f, farthest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        eng.run_frame();
        for (Train* t : carriages) t->agent()->set_speed(2.0f);
        if (engine_car->m_CurrentNavSection.get() != last) {
            last = engine_car->m_CurrentNavSection.get();
            ++switches;
        }
        for (size_t k = 1; k < carriages.size(); ++k) {
            const float gap = glm::distance(carriages[k]->object().transform().position(),
                                            carriages[k - 1]->object().transform().position());
            nearest = std::min(nearest, gap);
            farthest = std::max(farthest, gap);
        }
    }
    EXPECT_GE(switches, 8) << "two laps: every corner twice";
    EXPECT_GT(nearest, 0.7f);
    EXPECT_LT(farthest, 1.1f);
    for (Train* t : carriages) EXPECT_TRUE(t->agent()->is_on_nav_mesh()) << "carriages keep their agents";
    // A track holds the train from its engine's entry to its last carriage's exit: one track,
    // or two while the train straddles a corner; none is left holding it after it has gone.
    int holding = 0;
    for (Track* t : tracks) holding += static_cast<int>(t->m_CurrentVehicles.size());
    EXPECT_GE(holding, 1);
    EXPECT_LE(holding, 2);
    const glm::vec3 head = carriages[0]->object().transform().position();
    EXPECT_LT(glm::distance(head, carriages[2]->object().transform().position()), 3.5f);
}

}  // namespace
