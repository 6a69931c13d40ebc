#include "game/traffic/waypoint/intersection.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_types.h"
#include "game/traffic/scripted/waypoint_followers.h"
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
    a->destroy();
    d->destroy();
    c.eng.run_frame();
    c.eng.run_frame();
    EXPECT_EQ(Crossing::status(b), Status::GO);
    EXPECT_TRUE(c.x->vehiclesQueue.empty());
    ASSERT_EQ(c.x->vehiclesInIntersection.size(), 1u) << "a released car counts as inside until it leaves";
    EXPECT_EQ(c.x->vehiclesInIntersection[0].get(), b);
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

namespace {

// A T crossing at the origin (its volume 18 m square), the through road along x with priority,
// the side road coming from +z. Lanes (right-hand traffic): 0 eastbound and 1 westbound
// towards the crossing, 2 southbound down the side road; inside it 3 east straight on, 4 east
// turning left into the side road, 5 west straight on, 6 west turning right into the side
// road, 7 south turning right (west), 8 south turning left (east).
enum Way { kEastIn, kWestIn, kSouthIn, kEastOn, kEastLeft, kWestOn, kWestRight, kSouthRight, kSouthLeft };

struct TCrossing {
    engine::log::Capture log;  // the lanes leading out of the crossing go nowhere
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.1f}};
    TrafficSystem* ts = nullptr;
    Intersection* x = nullptr;
    TCrossing() {
        log.silence(true);
        game::register_game_types();
        const float l = 1.75f;
        ts = waypoint_test::build_network(eng, {
                                                   {{-24, 0, -l}, {-8, 0, -l}},
                                                   {{24, 0, l}, {8, 0, l}},
                                                   {{-l, 0, 24}, {-l, 0, 8}},
                                                   {{-8, 0, -l}, {0, 0, -l}, {8, 0, -l}},
                                                   {{-8, 0, -l}, {l, 0, -l}, {l, 0, 8}},
                                                   {{8, 0, l}, {0, 0, l}, {-8, 0, l}},
                                                   {{8, 0, l}, {l, 0, l}, {l, 0, 8}},
                                                   {{-l, 0, 8}, {-l, 0, l}, {-8, 0, l}},
                                                   {{-l, 0, 8}, {-l, 0, -l}, {8, 0, -l}},
                                               });
        auto link = [this](int from, std::initializer_list<int> to) {
            for (int t : to) ts->segment(from)->nextSegments.emplace_back(ts->segment(t));
        };
        link(kEastIn, {kEastOn, kEastLeft});
        link(kWestIn, {kWestOn, kWestRight});
        link(kSouthIn, {kSouthRight, kSouthLeft});
        engine::SceneObject* o = eng.create_object("Crossing");
        o->add_component<engine::BoxCollider>()->size = {18, 2, 18};
        x = o->add_component<Intersection>();
        x->trafficSystem = engine::Handle<TrafficSystem>(ts);
        for (int lane : {kEastIn, kWestIn, kEastOn, kWestOn, kWestRight})
            x->prioritySegments.emplace_back(ts->segment(lane));
        while (eng.time().time < 1.0) eng.run_frame();
    }
    // A car on its way in, about to take `way` (it reports the lane it comes from).
    engine::SceneObject* car(Way from, Way way) {
        engine::SceneObject* c = eng.create_object("Car");
        c->set_tag("AutonomousVehicle");
        c->add_component<engine::BoxCollider>();
        auto* ai = c->add_component<VehicleAI>();
        ai->currentTarget = {from, 1};
        ai->futureTarget = {way, 0};
        return c;
    }
    static Status status(engine::SceneObject* c) { return c->get_component<VehicleAI>()->vehicleStatus; }
    void enter(engine::SceneObject* c) { x->on_trigger_enter(*c->get_component<engine::BoxCollider>()); }
    void leave(engine::SceneObject* c) { x->on_trigger_exit(*c->get_component<engine::BoxCollider>()); }
};

Way approach(Way w) {
    return w <= kEastLeft ? (w == kEastOn || w == kEastLeft ? kEastIn : w) : (w <= kWestRight ? kWestIn : kSouthIn);
}

// Two cars may be inside together only when their paths neither cross nor merge; a car
// without priority still goes in only when the crossing is empty. Before, a car on a
// priority lane went in whatever was inside, and met a turning car nose to nose.
TEST(Intersection, APriorityCrossingNeverLetsTwoMeetingPathsInAtOnce) {
    struct Case {
        Way inside;
        Way arriving;
        Status expected;
        const char* why;
    } cases[] = {
        {kEastLeft, kWestOn, Status::STOP, "a left turn across the oncoming lane"},
        {kWestOn, kEastLeft, Status::STOP, "the same two, the other way round"},
        {kSouthLeft, kEastOn, Status::STOP, "a side-road car turning into the eastbound lane"},
        {kSouthLeft, kWestOn, Status::STOP, "a side-road car crossing the westbound lane"},
        {kSouthRight, kWestOn, Status::STOP, "two ways into the westbound lane"},
        {kWestRight, kEastLeft, Status::STOP, "two ways into the side road"},
        {kSouthRight, kEastOn, Status::SLOW_DOWN, "a right turn keeps clear of the far lane"},
        {kWestOn, kEastOn, Status::SLOW_DOWN, "opposite lanes side by side"},
        {kEastOn, kEastLeft, Status::SLOW_DOWN, "two ways out of one lane, one behind the other"},
        {kWestRight, kEastOn, Status::SLOW_DOWN, "a right turn and the far straight lane"},
        {kWestOn, kSouthRight, Status::STOP, "without priority only into an empty crossing"},
    };
    for (const Case& k : cases) {
        TCrossing t;
        engine::SceneObject* a = t.car(approach(k.inside), k.inside);
        engine::SceneObject* b = t.car(approach(k.arriving), k.arriving);
        t.enter(a);
        ASSERT_EQ(TCrossing::status(a), Status::SLOW_DOWN) << k.why;
        t.enter(b);
        EXPECT_EQ(TCrossing::status(b), k.expected) << k.why;
        t.leave(a);
        EXPECT_NE(TCrossing::status(b), Status::STOP) << k.why << ": goes once the other has left";
    }
}

TEST(Intersection, ACarLetInHoldsItsPathForTheCarsBehind) {
    TCrossing t;
    engine::SceneObject* left = t.car(kEastIn, kEastLeft);
    engine::SceneObject* west = t.car(kWestIn, kWestOn);
    engine::SceneObject* side = t.car(kSouthIn, kSouthLeft);
    engine::SceneObject* east = t.car(kEastIn, kEastOn);
    t.enter(left);
    t.enter(west);
    t.enter(side);
    EXPECT_EQ(TCrossing::status(west), Status::STOP);
    EXPECT_EQ(TCrossing::status(side), Status::STOP);
    t.leave(left);
    EXPECT_EQ(TCrossing::status(west), Status::GO) << "the priority car goes first";
    EXPECT_EQ(TCrossing::status(side), Status::STOP) << "it would cross the released car's path";
    t.enter(east);
    EXPECT_EQ(TCrossing::status(east), Status::SLOW_DOWN) << "beside the released car";
    t.leave(west);
    EXPECT_EQ(TCrossing::status(side), Status::STOP) << "still a car inside";
    t.leave(east);
    EXPECT_EQ(TCrossing::status(side), Status::GO);
    engine::SceneObject* late = t.car(kWestIn, kWestOn);
    t.enter(late);
    EXPECT_EQ(TCrossing::status(late), Status::STOP) << "the released side-road car is inside now";
}

// A side-road car waits for an empty crossing, which busy priority traffic never leaves it:
// after 10 s of waiting, cars arriving on paths that meet its own wait behind it.
TEST(Intersection, ASideRoadCarThatHasWaitedLongGoesBeforeLaterPriorityCars) {
    TCrossing t;
    auto run_for = [&t](double s) {
        const double until = t.eng.time().time + s;
        while (t.eng.time().time < until - 1e-6) t.eng.run_frame();
    };
    engine::SceneObject* side = t.car(kSouthIn, kSouthRight);
    engine::SceneObject* first = t.car(kWestIn, kWestOn);
    t.enter(first);
    t.enter(side);
    EXPECT_EQ(TCrossing::status(side), Status::STOP);
    run_for(5.0);
    engine::SceneObject* second = t.car(kWestIn, kWestOn);
    t.enter(second);
    EXPECT_EQ(TCrossing::status(second), Status::SLOW_DOWN) << "priority traffic goes on at first";
    t.leave(first);
    EXPECT_EQ(TCrossing::status(side), Status::STOP) << "the second priority car is inside";
    run_for(6.0);
    engine::SceneObject* third = t.car(kWestIn, kWestOn);
    t.enter(third);
    EXPECT_EQ(TCrossing::status(third), Status::STOP) << "it waits behind the long wait";
    t.leave(second);
    t.eng.run_frame();
    EXPECT_EQ(TCrossing::status(side), Status::GO);
    EXPECT_EQ(TCrossing::status(third), Status::STOP) << "their paths merge";
    t.leave(side);
    EXPECT_EQ(TCrossing::status(third), Status::GO);
}

// A scripted bus takes its turn like a computer car: it is held while a car inside is on a
// path that meets its way, and a car waits for a bus inside. Before, each stopped for the
// other (rays and sensors) and neither had the right of way.
TEST(Intersection, ABusAndACarMeetingAtACrossingTakeTurns) {
    TCrossing t;
    engine::SceneObject* route = t.eng.create_object("Route");
    auto* path = route->add_component<game::EditorPathScript>();
    for (const glm::vec3& p : {glm::vec3(-30, 0, 1.75f), glm::vec3(-60, 0, 1.75f)}) {
        engine::SceneObject* point = t.eng.create_object("Point", route);
        point->transform().set_position(p);
        path->path_objs.emplace_back(point);
    }
    engine::SceneObject* bus = t.eng.create_object("Bus");
    bus->set_tag("Vehicle");
    bus->transform().set_position({10, 0, 1.75f});
    bus->transform().set_euler_angles({0, -90, 0});
    bus->add_component<engine::BoxCollider>()->size = {2.5f, 3, 10};
    auto* follower = bus->add_component<game::MoveOnPath>();
    follower->PathToFollow = engine::Handle<game::EditorPathScript>(path);
    follower->speed = 6;
    EXPECT_EQ(t.x->PathOf(bus), kWestOn);

    engine::SceneObject* left = t.car(kEastIn, kEastLeft);
    t.enter(left);
    t.x->on_trigger_enter(*bus->get_component<engine::BoxCollider>());
    const glm::vec3 held_at = bus->transform().position();
    for (int i = 0; i < 10; ++i) t.eng.run_frame();
    EXPECT_EQ(bus->transform().position(), held_at) << "held while the car turns across its way";
    t.leave(left);
    for (int i = 0; i < 10; ++i) t.eng.run_frame();
    EXPECT_LT(bus->transform().position().x, held_at.x - 1.0f) << "it goes once the car has left";

    engine::SceneObject* next = t.car(kEastIn, kEastLeft);
    t.enter(next);
    EXPECT_EQ(TCrossing::status(next), Status::STOP) << "the bus is inside";
    t.x->on_trigger_exit(*bus->get_component<engine::BoxCollider>());
    EXPECT_EQ(TCrossing::status(next), Status::GO);
}

}  // namespace

namespace {

// The pause toggle hides every car, which ends its overlaps: a queued car used to get GO and
// leave its place. A hidden car's departure is ignored, and so is its arrival when shown again.
TEST(Intersection, ThePauseToggleKeepsEveryCarsPlaceAndStatus) {
    for (const IntersectionType type : {IntersectionType::STOP, IntersectionType::TRAFFIC_LIGHT}) {
        Crossing c(type);
        c.x->lightsNbr1.emplace_back(c.ts->segment(1));
        c.run_until(1.0);
        engine::SceneObject *a = c.car(1), *b = c.car(1);
        c.enter(a);
        c.enter(b);
        const Status before_a = Crossing::status(a), before_b = Crossing::status(b);
        ASSERT_EQ(before_b, Status::STOP);
        for (engine::SceneObject* car : {a, b}) {
            car->set_active(false);
            c.leave(car);
        }
        EXPECT_EQ(Crossing::status(b), Status::STOP) << "paused in the queue";
        for (engine::SceneObject* car : {a, b}) {
            car->set_active(true);
            c.enter(car);
        }
        EXPECT_EQ(Crossing::status(a), before_a);
        EXPECT_EQ(Crossing::status(b), Status::STOP);
        ASSERT_FALSE(c.x->vehiclesQueue.empty());
        EXPECT_EQ(c.x->vehiclesQueue.back().get(), b) << "in the same place";
        EXPECT_TRUE(c.x->IsAlreadyInIntersection(a));
    }
}

}  // namespace
