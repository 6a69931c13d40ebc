// A road vehicle's blocking test: what stands how far in front of which probe stops it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/traffic/road_network/agent.h"

namespace {

using namespace engine;
using namespace Quenlor;

// A car at the origin facing +z with its three probes 0.2 apart across its nose at z = 0.3.
class CheckBlockedTest : public ::testing::Test {
protected:
    void SetUp() override { eng.add_module(&physics); }

    Vehicle* car() {
        SceneObject* o = eng.create_object("Car");
        made.push_back(o);
        o->set_tag("Gib");
        Vehicle* v = o->add_component<Vehicle>();
        const float xs[3] = {0.0f, 0.2f, -0.2f};
        ObjectRef* probes[3] = {&v->front, &v->front2, &v->front3};
        for (int i = 0; i < 3; ++i) {
            SceneObject* p = eng.create_object("Front", o);
            p->set_layer(layers::kIgnoreRaycast);
            p->transform().set_local_position({xs[i], 0.1f, 0.3f});
            *probes[i] = p;
        }
        return v;
    }
    // A 0.1 m thick box across the lane whose near face is `gap` ahead of the probes' line,
    // centred at `x` and `width` wide.
    void wall(float gap, const char* tag, float x = 0.0f, float width = 1.0f) {
        SceneObject* o = eng.create_object("Wall");
        made.push_back(o);
        o->set_tag(tag);
        o->transform().set_position({x, 0.1f, 0.3f + gap + 0.05f});
        o->add_component<BoxCollider>()->size = {width, 0.5f, 0.1f};
    }
    bool blocked(Vehicle* v) {
        eng.run_frame();  // colliders join the world
        return v->CheckBlocked();
    }
    void clear() {
        for (SceneObject* o : made) o->destroy();
        made.clear();
        eng.run_frame();
    }

    std::vector<SceneObject*> made;
    PhysicsWorld physics;
    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(CheckBlockedTest, StopsForTaggedObjectsCloserThanTheBlockingDistance) {
    struct Case {
        float gap;
        const char* tag;
        float limit;
        bool blocked;
    };
    const Case cases[] = {
        {1.0f, "Player", 1.25f, true},   {1.3f, "Player", 1.25f, false},   {1.0f, "Gib", 1.25f, true},
        {1.0f, "Unit", 1.25f, true},     {1.0f, "Untagged", 1.25f, false}, {1.0f, "player", 1.25f, false},
        {0.05f, "Gib", 0.1f, true},      {0.3f, "Gib", 0.1f, false},  // a carriage's limit
        {20.0f, "Player", 1.25f, false},
    };
    for (const Case& c : cases) {
        Vehicle* v = car();
        v->set_blockedDistance(c.limit);
        wall(c.gap, c.tag);
        EXPECT_EQ(blocked(v), c.blocked) << c.tag << " at " << c.gap << " with limit " << c.limit;
        clear();
    }
}

TEST_F(CheckBlockedTest, TheFirstProbeWhoseRayHitsAnythingDecidesMeasuredFromTheFront) {
    struct Wall {
        float gap, x, width;
        const char* tag;
    };
    struct Case {
        const char* what;
        std::optional<Wall> a, b;
        bool blocked;
    };
    const Case cases[] = {
        // Only the second probe sees the player: 1.2 ahead of it is just over 1.2 from the front.
        {"front misses, front2 hits near", Wall{1.2f, 0.25f, 0.3f, "Player"}, std::nullopt, true},
        // 1.24 ahead of front2 but 1.256 from the front, over the limit.
        {"front2 near itself, far from front", Wall{1.24f, 0.25f, 0.3f, "Player"}, std::nullopt, false},
        {"front3 on the other side", Wall{1.0f, -0.25f, 0.3f, "Unit"}, std::nullopt, true},
        // The front ray hits a wall far ahead: it decides, the player before front2 does not count.
        {"front hits far, front2 near", Wall{30.0f, 0.0f, 0.1f, "Untagged"}, Wall{0.5f, 0.25f, 0.3f, "Player"}, false},
        {"front hits an untagged wall first", Wall{0.5f, 0.0f, 0.1f, "Untagged"}, Wall{0.4f, 0.25f, 0.3f, "Player"},
         false},
    };
    for (const Case& c : cases) {
        Vehicle* v = car();
        for (const std::optional<Wall>& w : {c.a, c.b}) {
            if (w) wall(w->gap, w->tag, w->x, w->width);
        }
        EXPECT_EQ(blocked(v), c.blocked) << c.what;
        clear();
    }
}

}  // namespace

namespace {

// Vehicles blocked in a ring (each probe sees the next one's side, as round a junction's
// middle) used to stand for ever unless the ring was a pair: exactly one of any ring drives
// on, and a queue that ends at a free vehicle is not a ring.
TEST_F(CheckBlockedTest, ExactlyOneVehicleOfARingOfBlockedVehiclesGoesOn) {
    struct Place {
        glm::vec3 at;
        float yaw;
    };
    // A pinwheel of four, each nose about 0.5 ahead of the next one's side.
    const Place ring[4] = {
        {{0, 0, 0}, 90}, {{0.925f, 0, 0.1f}, 0}, {{0.825f, 0, 1.025f}, -90}, {{-0.1f, 0, 0.925f}, 180}};
    for (const int size : {4, 2}) {
        std::vector<Vehicle*> cars;
        for (int i = 0; i < 4; ++i) {
            Vehicle* v = car();
            v->object().transform().set_position(ring[i].at);
            v->object().transform().set_euler_angles({0, ring[i].yaw, 0});
            auto* body = v->object().add_component<BoxCollider>();
            body->size = {0.3f, 0.22f, 0.55f};
            body->center = {0, 0.11f, 0};
            cars.push_back(v);
        }
        if (size == 2) {
            // The third and fourth leave: the first sees the second, the second sees nothing.
            cars[2]->object().destroy();
            cars[3]->object().destroy();
            cars.resize(2);
            made.resize(made.size() - 2);
        }
        eng.run_frame();
        for (Vehicle* v : cars) v->m_Blocked = v->CheckBlocked();
        int going = 0;
        for (Vehicle* v : cars) going += v->GoesFirstOutOfALock();
        if (size == 4) {
            for (Vehicle* v : cars) EXPECT_TRUE(v->m_Blocked) << "each sees the next";
            EXPECT_EQ(going, 1) << "one of the ring goes on";
        } else {
            EXPECT_TRUE(cars[0]->m_Blocked);
            EXPECT_FALSE(cars[1]->m_Blocked);
            EXPECT_EQ(going, 0) << "a queue behind a free vehicle waits";
        }
        clear();
    }
}

}  // namespace
