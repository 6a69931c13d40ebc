/*
 * Drives a crossing through its trigger callbacks and checks which cars it holds, admits and
 * releases, under stop rules and under traffic lights. Each test builds a Crossing, which owns an
 * engine and a four-lane network, then hands cars to it with enter and leave and moves time on
 * with run_until. The answer comes back in the car's vehicleStatus, and some tests also check the
 * crossing's own queue and inside lists. Time matters as much as order: arrivals in the first half
 * second are ignored, so the clock must run past that before an enter counts.
 */
#include "game/traffic/waypoint/intersection.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_types.h"
#include "waypoint_fixture.h"

namespace {

using namespace TrafficSimulation;

// A crossing and a few lanes (ids 0..3); cars have no network, so the lane they report is the
// one put in their current target.
struct Crossing {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.1f}};
    TrafficSystem* ts = nullptr;
    Intersection* x = nullptr;
    explicit Crossing(IntersectionType type) {
        game::register_game_types();
        ts = waypoint_test::build_network(
            eng, {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}});
        engine::SceneObject* o = eng.create_object("Crossing");
        x = o->add_component<Intersection>();
        // Set before any frame has run, so the crossing's first frame step already sees the right
        // type.
        x->intersectionType = type;
    }
    engine::SceneObject* car(int lane) {
        engine::SceneObject* c = eng.create_object("Car");
        c->set_tag("AutonomousVehicle");
        c->add_component<engine::BoxCollider>();
        c->add_component<VehicleAI>()->currentTarget.segment = lane;
        return c;
    }
    static Status status(engine::SceneObject* c) { return c->get_component<VehicleAI>()->vehicleStatus; }
    // The engine has no physics world here, so overlaps raise no events: a car is at the crossing
    // only from its enter call to its leave call, wherever it stands.
    void enter(engine::SceneObject* c) { x->on_trigger_enter(*c->get_component<engine::BoxCollider>()); }
    void leave(engine::SceneObject* c) { x->on_trigger_exit(*c->get_component<engine::BoxCollider>()); }
    // Time moves in whole frames of 0.1 s, so this stops at the first frame at or past t. The
    // tolerance keeps rounding in the summed time from adding a frame: a clock at 4.9999999 counts
    // as 5.0.
    void run_until(double t) {
        while (eng.time().time < t - 1e-6) eng.run_frame();
    }
};

TEST(Intersection, PriorityCrossingAdmitsOneCarAtATimeInArrivalOrder) {
    Crossing c(IntersectionType::STOP);
    c.x->prioritySegments.emplace_back(c.ts->segment(3));
    c.run_until(1.0);
    engine::SceneObject *a = c.car(0), *b = c.car(1), *d = c.car(2), *p = c.car(3);
    c.enter(a);
    c.enter(b);
    c.enter(d);
    c.enter(b);  // a second enter of a listed car is ignored
    EXPECT_EQ(Crossing::status(a), Status::SLOW_DOWN);
    EXPECT_EQ(Crossing::status(b), Status::STOP);
    EXPECT_EQ(Crossing::status(d), Status::STOP);
    // The first car found the crossing empty and was admitted without queueing, so four enters
    // leave just two entries, b and d.
    EXPECT_EQ(c.x->vehiclesQueue.size(), 2u);
    c.enter(p);
    EXPECT_EQ(Crossing::status(p), Status::SLOW_DOWN) << "a priority lane goes at once";

    // Two cars are inside now, a and p, so one departure is not enough: the head of the queue is
    // released only once both have gone.
    c.leave(a);
    EXPECT_EQ(Crossing::status(b), Status::STOP) << "the priority car is still inside";
    c.leave(p);
    EXPECT_EQ(Crossing::status(b), Status::GO);
    EXPECT_EQ(Crossing::status(d), Status::STOP);
    EXPECT_TRUE(c.x->IsAlreadyInIntersection(b)) << "a released car stays first until it leaves";
    // A released car keeps its place in the queue and is not moved to the inside list, so it is
    // this leave that takes b off the front and lets d go.
    c.leave(b);
    EXPECT_EQ(Crossing::status(d), Status::GO);
    c.leave(d);
    EXPECT_TRUE(c.x->vehiclesQueue.empty());
    EXPECT_TRUE(c.x->vehiclesInIntersection.empty());
}

TEST(Intersection, ArrivalsInTheFirstHalfSecondAreNotRegistered) {
    Crossing c(IntersectionType::STOP);
    engine::SceneObject *a = c.car(0), *b = c.car(1);
    // One frame puts the clock at about 0.1 s, inside the start-up window. The car is not listed,
    // and its status stays at the GO it was created with.
    c.eng.run_frame();
    c.enter(a);
    EXPECT_FALSE(c.x->IsAlreadyInIntersection(a));
    EXPECT_EQ(Crossing::status(a), Status::GO);
    c.run_until(0.6);
    c.enter(b);
    EXPECT_EQ(Crossing::status(b), Status::SLOW_DOWN);
}

TEST(Intersection, ACarDestroyedWhileListedReleasesTheQueue) {
    Crossing c(IntersectionType::STOP);
    c.run_until(1.0);
    engine::SceneObject *a = c.car(0), *b = c.car(1), *d = c.car(2);
    c.enter(a);
    c.enter(b);
    c.enter(d);
    // One car is destroyed inside and one at the tail of the queue, with no leave call for either.
    // The crossing has to notice the dead entries in its own frame steps, or b would wait for ever
    // on a car that no longer exists.
    a->destroy();
    d->destroy();
    c.eng.run_frame();
    c.eng.run_frame();
    EXPECT_EQ(Crossing::status(b), Status::GO);
    ASSERT_EQ(c.x->vehiclesQueue.size(), 1u);
    EXPECT_EQ(c.x->vehiclesQueue[0].get(), b);
    EXPECT_TRUE(c.x->vehiclesInIntersection.empty());
}

// The red group changes every 8 s and the cars this frees wait 2 s more: switch at 8, release at
// 10, switch back at 16, release at 18. The checks aim 0.05 s past those moments, so the frame
// that lands on the boundary has run whichever way its time was rounded.
TEST(Intersection, LightsAlternateGroupsAndReleaseAfterTheOrangeDelay) {
    Crossing c(IntersectionType::TRAFFIC_LIGHT);
    c.x->lightsNbr1.emplace_back(c.ts->segment(1));
    c.x->lightsNbr2.emplace_back(c.ts->segment(2));
    engine::SceneObject* lamp = c.eng.create_object("Lamp");
    auto* glow = lamp->add_component<engine::MeshRenderer>();
    auto* light = lamp->add_component<RedLightStatus>();
    light->lightGroupId = 1;
    light->intersection = engine::Handle<Intersection>(c.x);
    light->pointLight = engine::Handle<engine::MeshRenderer>(glow);
    c.eng.run_frame();
    // Group 1 is red from the start, so a lamp of that group shows red after its first frame.
    EXPECT_EQ(glow->material().get_color("_EmissionColor"), (engine::Color{1, 0, 0, 1}));

    c.run_until(5.0);
    engine::SceneObject *one = c.car(1), *free = c.car(3);
    c.enter(one);
    c.enter(free);
    EXPECT_EQ(Crossing::status(one), Status::STOP);
    EXPECT_EQ(Crossing::status(free), Status::GO) << "a lane in neither group always passes";
    c.run_until(8.05);
    EXPECT_EQ(c.x->currentRedLightsGroup, 2);
    c.eng.run_frame();  // lamps read the group in their frame step, before timers fire
    EXPECT_EQ(glow->material().get_color("_EmissionColor"), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(Crossing::status(one), Status::STOP) << "held through the orange delay";
    engine::SceneObject* two = c.car(2);
    // Between the switch and the end of the delay both groups are held: one has not been released
    // yet, and two is already facing red.
    c.enter(two);
    EXPECT_EQ(Crossing::status(two), Status::STOP) << "the newly red group stops at once";
    c.run_until(10.05);
    EXPECT_EQ(Crossing::status(one), Status::GO);
    EXPECT_EQ(Crossing::status(two), Status::STOP);
    c.leave(one);
    c.run_until(16.05);
    EXPECT_EQ(c.x->currentRedLightsGroup, 1);
    c.run_until(18.05);
    EXPECT_EQ(Crossing::status(two), Status::GO);
    // Car two never called leave, yet the queue is empty: at lights a car is dropped from the
    // queue when it is released, unlike at a stop crossing, where it stays listed until it leaves.
    EXPECT_TRUE(c.x->vehiclesQueue.empty());
}

TEST(Intersection, OddRedGroupAndEmptyLightGroupKeepRunning) {
    // The capture has to exist before the crossing runs its first frames, since the warning about
    // the empty group is logged during them.
    engine::log::Capture log;
    log.silence(true);
    Crossing c(IntersectionType::TRAFFIC_LIGHT);
    c.x->lightsNbr2.emplace_back(c.ts->segment(2));
    c.x->currentRedLightsGroup = 3;
    c.run_until(1.0);
    EXPECT_TRUE(log.contains("has a light group with no lanes"));
    engine::SceneObject *two = c.car(2), *one = c.car(1);
    c.enter(two);
    c.enter(one);
    EXPECT_EQ(Crossing::status(two), Status::STOP) << "any other value makes group 2 red";
    EXPECT_EQ(Crossing::status(one), Status::GO);
    c.run_until(20.0);
    // Switches fall due at 8 s and 16 s, so by 20 s two have passed and the odd value has survived
    // both.
    EXPECT_EQ(c.x->currentRedLightsGroup, 3);
}

}  // namespace

namespace {

// A waiting car stops where it enters the volume, which may be in the path of a car inside:
// that car waits for it and it waits for that car. With nothing arriving or leaving for 8 s,
// the waiting car nearest the middle goes on; a crossing that keeps moving is left alone.
TEST(Intersection, APriorityCrossingThatStopsMovingLetsTheWaitingCarInTheMiddleGo) {
    Crossing c(IntersectionType::STOP);
    c.run_until(1.0);
    engine::SceneObject *inside = c.car(0), *far = c.car(1), *near = c.car(2), *later = c.car(3);
    // The car that queued first is placed farther out than the one after it, so the release below
    // can only be explained by distance from the middle, not by arrival order.
    far->transform().set_position({0, 0, 9});
    near->transform().set_position({0, 0, 3});
    later->transform().set_position({0, 0, 12});
    c.enter(inside);
    c.enter(far);
    c.enter(near);
    c.run_until(5.0);
    c.enter(later);  // an arrival is a change: the crossing is not stalled yet
    // Counting from the arrivals at 1 s, the stall would have ended at 9 s. The arrival at 5 s
    // restarts the wait, which moves the release to 13 s, between this check and the next.
    c.run_until(12.0);
    EXPECT_EQ(Crossing::status(near), Status::STOP) << "8 s have not passed since the last arrival";
    c.run_until(13.5);
    EXPECT_EQ(Crossing::status(near), Status::GO) << "the waiting car in the middle goes on";
    EXPECT_EQ(Crossing::status(far), Status::STOP);
    EXPECT_EQ(Crossing::status(later), Status::STOP);
    EXPECT_TRUE(c.x->IsAlreadyInIntersection(near)) << "it stays listed until it leaves";
    c.leave(near);
    c.leave(inside);
    EXPECT_EQ(Crossing::status(far), Status::GO) << "then the queue goes on as before";
}

}  // namespace
