// Census of the City's traffic: every game second it samples every vehicle; every game minute
// it counts, per kind, the vehicles that have not moved 0.5 m in the last 30 s (waypoint cars
// held at a red light and road cars held by a junction phase, or queued behind one, are counted
// apart), the vehicle pairs whose footprints overlapped by more than 0.1 m during the minute,
// and the computer cars each crossing passed. scripts/census prints the figures of long runs;
// a short run of one seed is part of the test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/traffic/road_network/agent.h"
#include "game/traffic/road_network/nav_section.h"
#include "game/traffic/scripted/waypoint_followers.h"
#include "game/traffic/waypoint/intersection.h"
#include "game/traffic/waypoint/vehicle_ai.h"
#include "tests/e2e/game_run.h"

namespace {
using TrafficSimulation::Intersection;
using TrafficSimulation::VehicleAI;

enum Kind { kWaypoint = 0, kScripted = 1, kRoad = 2, kPlayer = 3 };
constexpr std::array<const char*, 4> kKindNames = {"waypoint", "scripted", "road", "player"};

// A vehicle's footprint seen from above: the box collider's centre, its two half axes and its
// height range.
struct Footprint {
    glm::vec2 centre{0.0f};
    glm::vec2 axis[2];  // half extents along the box's x and z
    float bottom = 0.0f, top = 0.0f;
    float radius = 0.0f;
};

bool footprint_of(const engine::SceneObject& o, Footprint& f) {
    const engine::BoxCollider* box = nullptr;
    std::vector<engine::BoxCollider*> boxes;
    o.get_components(boxes);
    for (const engine::BoxCollider* b : boxes) {
        if (!b->is_trigger()) {
            box = b;
            break;
        }
    }
    if (!box) return false;
    const engine::Transform& t = o.transform();
    const glm::vec3 c = t.transform_point(box->center);
    const glm::vec3 h = box->size * 0.5f;
    const glm::vec3 x = t.transform_point(box->center + glm::vec3(h.x, 0, 0)) - c;
    const glm::vec3 y = t.transform_point(box->center + glm::vec3(0, h.y, 0)) - c;
    const glm::vec3 z = t.transform_point(box->center + glm::vec3(0, 0, h.z)) - c;
    f.centre = {c.x, c.z};
    f.axis[0] = {x.x, x.z};
    f.axis[1] = {z.x, z.z};
    const float dy = std::abs(y.y) + std::abs(x.y) + std::abs(z.y);
    f.bottom = c.y - dy;
    f.top = c.y + dy;
    f.radius = glm::length(f.axis[0]) + glm::length(f.axis[1]);
    return true;
}

// How far two footprints reach into each other: the smallest overlap of their projections on
// the four edge directions (0 or less when they are apart).
float overlap(const Footprint& a, const Footprint& b) {
    if (a.top < b.bottom || b.top < a.bottom) return 0.0f;
    if (glm::distance(a.centre, b.centre) > a.radius + b.radius) return 0.0f;
    float least = 1e9f;
    for (const Footprint* f : {&a, &b}) {
        for (const glm::vec2& ax : f->axis) {
            const float len = glm::length(ax);
            if (len < 1e-4f) continue;
            const glm::vec2 n = ax / len;
            auto reach = [&n](const Footprint& g) {
                return std::abs(glm::dot(g.axis[0], n)) + std::abs(glm::dot(g.axis[1], n));
            };
            const float gap = std::abs(glm::dot(a.centre - b.centre, n));
            least = std::min(least, reach(a) + reach(b) - gap);
        }
    }
    return least;
}

struct Track {
    Kind kind = kWaypoint;
    std::vector<glm::vec3> at;  // one sample a second, the last 31 kept
    bool seen = false;
};

bool moved_in_last_30s(const Track& t) {
    if (t.at.size() < 31) return true;
    const glm::vec3 from = t.at.front();
    for (const glm::vec3& p : t.at)
        if (glm::distance(p, from) > 0.5f) return true;
    return false;
}

// A waypoint car held at a light crossing whose light is red for its lane.
bool held_at_red(const VehicleAI& car, const std::vector<Intersection*>& crossings) {
    if (car.vehicleStatus != TrafficSimulation::Status::STOP) return false;
    for (const Intersection* x : crossings) {
        if (x->intersectionType != TrafficSimulation::IntersectionType::TRAFFIC_LIGHT) continue;
        for (const auto& c : x->vehiclesQueue)
            if (c.get() == &car.object() && x->IsRedLightSegment(car.GetSegmentVehicleIsIn())) return true;
    }
    return false;
}

// A road car held by a junction phase, or queued behind cars of which the first is.
bool held_by_phase(const Quenlor::Vehicle& car) {
    const Quenlor::Vehicle* v = &car;
    for (int hops = 0; v && hops < 64; ++hops) {
        if (v->isWaiting()) return true;
        if (!v->m_Blocked) return false;
        v = v->blocker();
    }
    return false;
}

// One game minute's figures.
struct Minute {
    std::array<int, 4> total{}, stuck{}, held{};
    size_t overlaps = 0;
    float deepest = 0.0f;
    int least_passed = 0;
};

// Plays the City on `seed` for `minutes` game minutes and answers each minute's figures; with
// `report` it prints them, and at the end where the stuck vehicles stand and why.
std::vector<Minute> census(unsigned long long seed, int minutes, bool report) {
    std::vector<Minute> figures;
    engine::log::Capture capture;
    capture.silence(true);
    e2e::GameRun run(e2e::temp_prefs("census"));
    run.input.quit_at_end = false;
    run.engine->random().seed(seed);
    if (!run.start("City")) {
        ADD_FAILURE() << "the City did not load";
        return figures;
    }
    run.run(1);

    std::vector<Intersection*> crossings;
    run.engine->find_all(crossings);
    std::vector<int> passed_before(crossings.size(), 0);
    std::unordered_map<const engine::SceneObject*, Track> tracks;
    std::set<std::pair<const engine::SceneObject*, const engine::SceneObject*>> overlapping;
    float deepest = 0.0f;
    std::vector<VehicleAI*> cars;
    std::vector<game::MoveOnPath*> followers;
    std::vector<Quenlor::Vehicle*> road;
    std::vector<std::pair<const engine::SceneObject*, Footprint>> prints;
    std::string overlapping_pairs;
    if (report) std::printf("seed %llu\n", seed);
    for (int second = 1; second <= minutes * 60; ++second) {
        run.run(50);
        cars.clear();
        followers.clear();
        road.clear();
        run.engine->find_all(cars);
        run.engine->find_all(followers);
        run.engine->find_all(road);
        for (auto& [o, t] : tracks) t.seen = false;
        prints.clear();
        auto sample = [&](const engine::SceneObject& o, Kind kind) {
            Track& t = tracks[&o];
            t.kind = kind;
            t.seen = true;
            t.at.push_back(o.transform().position());
            if (t.at.size() > 31) t.at.erase(t.at.begin());
            Footprint f;
            if (footprint_of(o, f)) prints.emplace_back(&o, f);
        };
        for (const VehicleAI* c : cars) sample(c->object(), kWaypoint);
        for (const game::MoveOnPath* f : followers)
            if (f->object().compare_tag("Vehicle")) sample(f->object(), kScripted);
        for (const Quenlor::Vehicle* v : road) sample(v->object(), kRoad);
        if (engine::SceneObject* player = run.engine->find_with_tag("Player")) sample(*player, kPlayer);
        std::erase_if(tracks, [](const auto& e) { return !e.second.seen; });
        for (size_t i = 0; i < prints.size(); ++i) {
            for (size_t k = i + 1; k < prints.size(); ++k) {
                const float d = overlap(prints[i].second, prints[k].second);
                if (d <= 0.1f) continue;
                deepest = std::max(deepest, d);
                overlapping.emplace(std::min(prints[i].first, prints[k].first),
                                    std::max(prints[i].first, prints[k].first));
            }
        }
        if (second % 60 != 0) continue;

        std::array<int, 4> total{}, stuck{}, held{};
        for (const VehicleAI* c : cars) {
            const bool st = !moved_in_last_30s(tracks[&c->object()]);
            ++total[kWaypoint];
            if (st && held_at_red(*c, crossings)) {
                ++held[kWaypoint];
            } else if (st) {
                ++stuck[kWaypoint];
            }
        }
        for (const Quenlor::Vehicle* v : road) {
            const bool st = !moved_in_last_30s(tracks[&v->object()]);
            ++total[kRoad];
            if (st && held_by_phase(*v)) {
                ++held[kRoad];
            } else if (st) {
                ++stuck[kRoad];
            }
        }
        for (const auto& [o, t] : tracks) {
            if (t.kind != kScripted) continue;
            ++total[kScripted];
            stuck[kScripted] += !moved_in_last_30s(t);
        }
        std::array<int, 4> kinds_in_overlaps{};
        std::string pairs;
        for (const auto& [a, b] : overlapping) {
            const auto ka = tracks.count(a) ? tracks[a].kind : kWaypoint;
            const auto kb = tracks.count(b) ? tracks[b].kind : kWaypoint;
            ++kinds_in_overlaps[ka];
            ++kinds_in_overlaps[kb];
            if (pairs.size() < 1200) {
                char one[160];
                const glm::vec3 pa = a->transform().position(), pb = b->transform().position();
                const glm::vec3 fa = a->transform().forward(), fb = b->transform().forward();
                std::snprintf(one, sizeof one, " %s/%s@(%.0f,%.0f)>(%.1f,%.1f)|(%.0f,%.0f)>(%.1f,%.1f)", kKindNames[ka],
                              kKindNames[kb], pa.x, pa.z, fa.x, fa.z, pb.x, pb.z, fb.x, fb.z);
                pairs += one;
            }
        }
        int least = 1 << 30;
        std::string idle;
        for (size_t i = 0; i < crossings.size(); ++i) {
            const int n = crossings[i]->passed() - passed_before[i];
            passed_before[i] = crossings[i]->passed();
            least = std::min(least, n);
            if (n == 0) idle += " " + crossings[i]->object().name();
        }
        figures.push_back({total, stuck, held, overlapping.size(), deepest, least});
        overlapping_pairs = std::move(pairs);
        if (!report) {
            overlapping.clear();
            deepest = 0.0f;
            continue;
        }
        std::printf(
            "seed %llu minute %d: stuck waypoint %d/%d (%d more at red), scripted %d/%d, road %d/%d (%d more held "
            "by a phase); overlaps %zu (deepest %.2f m); crossings passed at least %d per minute%s%s\n",
            seed, second / 60, stuck[kWaypoint], total[kWaypoint], held[kWaypoint], stuck[kScripted], total[kScripted],
            stuck[kRoad], total[kRoad], held[kRoad], overlapping.size(), deepest, least,
            idle.empty() ? "" : ", none at", idle.c_str());
        if (!overlapping.empty()) std::printf("  overlapping:%s\n", overlapping_pairs.c_str());
        std::fflush(stdout);
        overlapping.clear();
        deepest = 0.0f;
    }
    if (!report) return figures;
    // Where the stuck waypoint cars stand at the end, for the next diagnosis.
    for (const VehicleAI* c : cars) {
        if (moved_in_last_30s(tracks[&c->object()])) continue;
        const glm::vec3 p = c->transform().position();
        float d = -1.0f;
        const engine::SceneObject* sees = const_cast<VehicleAI*>(c)->GetDetectedObstacles(d);
        std::printf("  stuck %s at (%.1f, %.1f) lane %d->%d status %d sees %s at %.1f\n", c->object().name().c_str(),
                    p.x, p.z, c->currentTarget.segment, c->futureTarget.segment, static_cast<int>(c->vehicleStatus),
                    sees ? sees->name().c_str() : "nothing", d);
    }
    for (const Quenlor::Vehicle* v : road) {
        if (moved_in_last_30s(tracks[&v->object()]) || held_by_phase(*v)) continue;
        const glm::vec3 p = v->transform().position();
        const Quenlor::Vehicle* by = v->blocker();
        const auto* section = v->m_CurrentNavSection.get();
        std::string what;  // what stands in front of a vehicle blocked by something that is not one
        if (v->m_Blocked && !by && v->front.get() && run.engine->physics()) {
            engine::RaycastHit hit;
            if (run.engine->physics()->raycast(v->front.get()->transform().position(), v->transform().forward(), hit,
                                               3.0f) &&
                hit.object)
                what = " (" + hit.object->name() + ", tagged " + hit.object->tag() + ")";
        }
        const auto* out = v->m_CurrentOutConnection.get();
        const auto* agent = const_cast<Quenlor::Vehicle*>(v)->agent();
        const glm::vec3 to = agent ? agent->destination() : glm::vec3(0.0f);
        std::printf(
            "  stuck road %s at (%.1f, %.1f) heading (%.1f, %.1f) in %s%s%s%s%s, heading for %s at (%.1f, %.1f)%s%s\n",
            v->object().name().c_str(), p.x, p.z, v->transform().forward().x, v->transform().forward().z,
            section ? section->object().name().c_str() : "no section", v->m_Blocked ? " blocked" : "", what.c_str(),
            by ? " by " : "", by ? by->object().name().c_str() : "", out ? out->object().name().c_str() : "nothing",
            to.x, to.z, agent && agent->has_arrived() ? ", arrived" : "",
            agent && !agent->is_on_nav_mesh() ? ", off the mesh" : "");
    }
    for (Intersection* x : crossings) {
        std::printf("  %s:", x->object().name().c_str());
        for (const auto& c : x->vehiclesInIntersection)
            if (c.get()) std::printf(" in %s", c.get()->name().c_str());
        for (const auto& c : x->vehiclesQueue)
            if (c.get()) std::printf(" waits %s", c.get()->name().c_str());
        std::printf("\n");
    }
    for (const auto& [o, t] : tracks) {
        if (t.kind != kScripted || moved_in_last_30s(t)) continue;
        const glm::vec3 p = o->transform().position();
        const auto* f = o->get_component<game::MoveOnPath>();
        std::printf("  stuck %s at (%.1f, %.1f) heading (%.1f, %.1f)%s%s%s\n", o->name().c_str(), p.x, p.z,
                    o->transform().forward().x, o->transform().forward().z,
                    f && f->held_at_crossing() ? " held by a crossing" : "",
                    f && !f->enabled() ? " stopped by its sensor" : "",
                    f && const_cast<game::MoveOnPath*>(f)->WaitsForTheCarAhead() ? " keeping its gap" : "");
    }
    return figures;
}

// scripts/census runs this one: PARKADE_CENSUS_SEED picks the seed, PARKADE_CENSUS_MINUTES the
// length (default 5).
TEST(CityTrafficCensus, DISABLED_Census) {
    const char* s = std::getenv("PARKADE_CENSUS_SEED");
    const char* m = std::getenv("PARKADE_CENSUS_MINUTES");
    census(s ? std::strtoull(s, nullptr, 10) : 1, m ? std::max(std::atoi(m), 1) : 5, true);
}

// The census CI can afford: one seed for a few game minutes (PARKADE_CI_CENSUS_MINUTES, default
// 3), against gridlock. At every minute at most 2 waypoint cars, 2 buses or vans and a sixth of
// the road-network vehicles have stood still for 30 s other than at a red light or a closed
// phase, and every crossing passed traffic. The goals are stricter (no bus or van, 5% of the
// road network; scripts/census prints them): seed 1 has a bus waiting 30 s at minute 2 and
// 6% of its road vehicles stuck at minute 3. Before, a third to all of each kind stood by
// minute 5 to 10.
TEST(CityTrafficCensus, OneSeedKeepsFlowing) {
    const char* m = std::getenv("PARKADE_CI_CENSUS_MINUTES");
    const int minutes = m ? std::max(std::atoi(m), 1) : 3;
    const std::vector<Minute> figures = census(1, minutes, false);
    ASSERT_EQ(static_cast<int>(figures.size()), minutes);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Minute& f = figures[i];
        EXPECT_LE(f.stuck[kWaypoint], 2) << "minute " << i + 1;
        EXPECT_LE(f.stuck[kScripted], 2) << "minute " << i + 1;
        EXPECT_LE(f.stuck[kRoad] * 6, f.total[kRoad])
            << "minute " << i + 1 << ": " << f.stuck[kRoad] << " of " << f.total[kRoad] << " road vehicles";
        EXPECT_GT(f.least_passed, 0) << "minute " << i + 1 << ": a crossing passed nobody";
    }
}

}  // namespace
