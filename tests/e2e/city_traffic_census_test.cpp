// Census (manual): cars of the City's waypoint traffic that have not moved 0.5 m in the last
// 30 s at 300 s of game time. PARKADE_CENSUS_SEED picks the seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "tests/e2e/game_run.h"

namespace {
using TrafficSimulation::VehicleAI;
// Prints how many cars of the City's waypoint traffic stand still, without judging the number. The
// DISABLED_ prefix makes GoogleTest skip it unless disabled tests are asked for. Positions are
// recorded once per game second and examined every 30 seconds; crossings and logged stalls are
// summed up at the end.
TEST(CityTrafficCensus, DISABLED_StuckCars) {
    engine::log::Capture capture;
    capture.silence(true);
    e2e::GameRun run(e2e::temp_prefs("census"));
    run.input.quit_at_end = false;
    const char* s = std::getenv("PARKADE_CENSUS_SEED");
    // Seeded before the start, so that random choices made while the scene loads follow the seed
    // too. It is 1 when the variable is unset.
    run.engine->random().seed(s ? std::strtoull(s, nullptr, 10) : 1);
    ASSERT_TRUE(run.start("City"));
    run.run(1);
    std::vector<VehicleAI*> cars;
    run.engine->find_all(cars);
    // PARKADE_CENSUS_T sets the length. Use a multiple of 30, because the details of each stuck
    // car are printed only when a report falls on the last second.
    const int seconds = std::getenv("PARKADE_CENSUS_T") ? std::atoi(std::getenv("PARKADE_CENSUS_T")) : 300;
    std::vector<std::vector<glm::vec3>> track(cars.size());
    for (int t = 1; t <= seconds; ++t) {
        run.run(50);
        for (size_t i = 0; i < cars.size(); ++i) track[i].push_back(cars[i]->transform().position());
        if (t % 30 == 0 && t >= 30) {
            int stuck = 0;
            for (size_t i = 0; i < cars.size(); ++i) {
                // 31 samples span 30 seconds: at t = 60 the window starts at index 29, taken at
                // second 30. The first report has only 30 samples and uses them all.
                const glm::vec3 from = track[i][(track[i].size() > 31 ? track[i].size() - 31 : 0)];
                bool moved = false;
                // Checks every sample against the first, so a car that left and returned still
                // counts as moved.
                for (size_t k = (track[i].size() > 31 ? track[i].size() - 31 : 0); k < track[i].size(); ++k)
                    moved |= glm::distance(track[i][k], from) > 0.5f;
                stuck += !moved;
                if (!moved && t == seconds) {
                    const glm::vec3 p = cars[i]->transform().position();
                    const glm::vec3 f = cars[i]->transform().forward();
                    std::printf("  %s at (%.1f, %.1f) fwd (%.2f, %.2f) lane %d->%d wp %d status %d\n",
                                cars[i]->object().name().c_str(), p.x, p.z, f.x, f.z, cars[i]->currentTarget.segment,
                                cars[i]->futureTarget.segment, cars[i]->currentTarget.waypoint,
                                static_cast<int>(cars[i]->vehicleStatus));
                }
            }
            std::printf("t=%d stuck %d of %zu\n", t, stuck, cars.size());
        }
    }
    std::vector<TrafficSimulation::Intersection*> xs;
    run.engine->find_all(xs);
    for (auto* x : xs)
        std::printf("%s queue %zu inside %zu\n", x->object().name().c_str(), x->vehiclesQueue.size(),
                    x->vehiclesInIntersection.size());
    int stalls = 0;
    for (const std::string& line : capture.lines()) stalls += line.find("has not moved") != std::string::npos;
    std::printf("stall releases %d\n", stalls);
}
}  // namespace
