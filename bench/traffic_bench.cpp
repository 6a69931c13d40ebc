// Scripted traffic: 100 route followers driven by the frame loop, against a bare loop that
// steps the same 100 objects along the same routes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/traffic/scripted/waypoint_followers.h"

namespace {

constexpr int kFollowers = 100;

std::vector<engine::ObjectRef> square_route(engine::Engine& eng, float x0, float size) {
    std::vector<engine::ObjectRef> r;
    const glm::vec3 corners[] = {{x0, 0, 0}, {x0 + size, 0, 0}, {x0 + size, 0, size}, {x0, 0, size}};
    for (const glm::vec3& c : corners) {
        engine::SceneObject* p = eng.create_object("Point");
        p->transform().set_position(c);
        r.emplace_back(p);
    }
    return r;
}

void BM_ScriptedTraffic_Followers(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 50.0f});
    eng.time().fixed_delta_time = 1.0f;  // no physics steps: the followers alone
    for (int i = 0; i < kFollowers; ++i) {
        auto* wc = eng.create_object("Car")->add_component<game::WaypointController1>();
        wc->movementSpeed = 8.0f;
        wc->waypoints = square_route(eng, static_cast<float>(i) * 30.0f, 20.0f);
    }
    eng.run_frame();
    for (auto _ : state) eng.run_frame();
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_ScriptedTraffic_Followers)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare form: the same routes, speeds and turning as plain arrays, stepped in a plain loop
// that does what a follower does each frame (turn a share of the way towards the next point,
// the new heading worked out only when the aim moved, take the next point within reach,
// move towards it) and writes each object's position and rotation.
void BM_ScriptedTraffic_FollowersBare(benchmark::State& state) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 1.0f / 50.0f});
    struct Car {
        engine::Transform* t;
        glm::vec3 route[4];
        int target = 0;
        glm::vec3 aim{0.0f};
        glm::quat heading{1, 0, 0, 0};
    };
    std::vector<Car> cars;
    for (int i = 0; i < kFollowers; ++i) {
        Car c{&eng.create_object("Car")->transform(), {}};
        const float x0 = static_cast<float>(i) * 30.0f, size = 20.0f;
        c.route[0] = {x0, 0, 0};
        c.route[1] = {x0 + size, 0, 0};
        c.route[2] = {x0 + size, 0, size};
        c.route[3] = {x0, 0, size};
        cars.push_back(c);
    }
    const float dt = 1.0f / 50.0f, speed = 8.0f, turn = 3.0f * dt, reach = 0.1f;
    for (auto _ : state) {
        for (Car& c : cars) {
            const glm::vec3 here = c.t->position();
            glm::vec3 aim = c.route[c.target];
            const glm::vec3 d = aim - here;
            const float len2 = glm::dot(d, d);
            if (len2 > 1e-12f) {
                const glm::vec3 u = d / std::sqrt(len2);
                if (glm::dot(u, c.aim) < 1.0f - 4e-9f) {
                    c.aim = u;
                    c.heading = engine::look_rotation(u);
                }
                const glm::quat now = c.t->rotation();
                if (std::abs(glm::dot(now, c.heading)) <= 1.0f - 1e-7f)
                    c.t->set_rotation(glm::slerp(now, c.heading, turn));
            }
            if (std::sqrt(len2) <= reach) {
                c.target = (c.target + 1) % 4;
                aim = c.route[c.target];
            }
            const glm::vec3 to = aim - here;
            const float len = glm::length(to);
            c.t->set_position(len <= speed * dt || len == 0.0f ? aim : here + to / len * (speed * dt));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_ScriptedTraffic_FollowersBare)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
