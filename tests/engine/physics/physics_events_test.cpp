#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

// Writes "<own name> <event> <other's object name>" for every physics event it receives.
class EventLog : public Component {
public:
    std::vector<std::string>* out = nullptr;
    void on_trigger_enter(Collider& other) override { add("enter", other.object().name()); }
    void on_trigger_stay(Collider& other) override { add("stay", other.object().name()); }
    void on_trigger_exit(Collider& other) override { add("exit", other.object().name()); }
    void on_collision_enter(const Collision& c) override {
        add("contact", c.object()->name());
        last_normal = c.normal;
    }
    glm::vec3 last_normal{0.0f};

private:
    void add(const char* what, const std::string& other) {
        if (out) out->push_back(object().name() + " " + what + " " + other);
    }
};

class PhysicsEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng.add_module(&world);
        world.gravity = {0, 0, 0};
    }
    EventLog* listen(SceneObject* o) {
        auto* l = o->add_component<EventLog>();
        l->out = &log;
        return l;
    }
    SceneObject* trigger_box(const char* name, glm::vec3 at, glm::vec3 size) {
        SceneObject* o = eng.create_object(name);
        o->transform().set_position(at);
        auto* b = o->add_component<BoxCollider>();
        b->size = size;
        b->isTrigger = true;
        listen(o);
        return o;
    }
    // A body with a child marker collider "Front" 0.6 m ahead of it along +X.
    SceneObject* body_with_marker(glm::vec3 at) {
        SceneObject* car = eng.create_object("Car");
        car->transform().set_position(at);
        car->add_component<Rigidbody>()->useGravity = false;
        car->add_component<BoxCollider>()->size = {1, 1, 1};
        SceneObject* front = eng.create_object("Front", car);
        front->transform().set_local_position({0.6f, 0, 0});
        front->add_component<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        listen(car);
        listen(front);
        return car;
    }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.run_frame();
    }

    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    std::vector<std::string> log;
};

TEST_F(PhysicsEventsTest, BodyPassingThroughTriggerEntersStaysAndExitsOnBothSidesPerCollider) {
    trigger_box("Bay", {0, 0, 0}, {2, 2, 2});
    SceneObject* car = body_with_marker({-4, 0, 0});
    frames(1);
    car->get_component<Rigidbody>()->set_velocity({4, 0, 0});
    frames(150);  // 3 s: 12 m, well through and out

    // The trigger sees the body's box and its child marker, each as itself.
    EXPECT_EQ(count("Bay enter Car"), 1);
    EXPECT_EQ(count("Bay enter Front"), 1);
    EXPECT_EQ(count("Bay exit Car"), 1);
    EXPECT_EQ(count("Bay exit Front"), 1);
    EXPECT_GT(count("Bay stay Car"), 10);
    // The marker's own object hears about its own overlap; the body's object hears both.
    EXPECT_EQ(count("Front enter Bay"), 1);
    EXPECT_EQ(count("Car enter Bay"), 2);
    EXPECT_EQ(count("Car exit Bay"), 2);
    // Order per pair: enter, stays, exit.
    std::vector<std::string> bay_car;
    for (const auto& l : log) {
        if (l.rfind("Bay ", 0) == 0 && l.size() >= 3 && l.compare(l.size() - 3, 3, "Car") == 0) bay_car.push_back(l);
    }
    ASSERT_GE(bay_car.size(), 3u);
    EXPECT_EQ(bay_car.front(), "Bay enter Car");
    EXPECT_EQ(bay_car.back(), "Bay exit Car");
}

TEST_F(PhysicsEventsTest, StaticColliderNeverTriggersAndStaticPairsStayQuiet) {
    trigger_box("Bay", {0, 0, 0}, {2, 2, 2});
    SceneObject* wall = eng.create_object("Wall");
    wall->add_component<BoxCollider>();
    listen(wall);
    frames(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsEventsTest, ContactBeginsOnceOnBothSidesWithNormalTowardsReceiver) {
    world.gravity = {0, -9.81f, 0};
    SceneObject* ground = eng.create_object("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {20, 1, 20};
    EventLog* ground_log = listen(ground);
    SceneObject* crate = eng.create_object("Crate");
    crate->transform().set_position({0, 1, 0});
    crate->add_component<Rigidbody>();
    crate->add_component<BoxCollider>();
    EventLog* crate_log = listen(crate);
    frames(100);  // falls, lands, rests

    EXPECT_EQ(count("Crate contact Ground"), 1);
    EXPECT_EQ(count("Ground contact Crate"), 1);
    EXPECT_GT(crate_log->last_normal.y, 0.9f);    // pushes the crate up
    EXPECT_LT(ground_log->last_normal.y, -0.9f);  // and the ground down
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

// Resting bodies jitter, and their manifold may lose its points for a step: while the two
// stay within the contact margin it is the same contact. Parted further, touching again is
// a new one.
TEST_F(PhysicsEventsTest, ContactLastsWhileWithinTheMarginAndBeginsAgainAfterParting) {
    world.gravity = {0, -9.81f, 0};
    SceneObject* ground = eng.create_object("Ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {40, 1, 40};
    struct Case {
        float lift;  // m, from resting on the ground
        int contacts;
    };
    const Case cases[] = {{0.0f, 1}, {0.03f, 1}, {0.5f, 2}};
    std::vector<SceneObject*> crates;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SceneObject* crate = eng.create_object("Crate" + std::to_string(i));
        crate->transform().set_position({3.0f * static_cast<float>(i), 0.5f, 0});
        crate->add_component<Rigidbody>();
        crate->add_component<BoxCollider>();
        listen(crate);
        crates.push_back(crate);
    }
    frames(50);  // settled
    for (size_t i = 0; i < std::size(cases); ++i) {
        crates[i]->transform().set_position(crates[i]->transform().position() + glm::vec3(0, cases[i].lift, 0));
    }
    frames(100);  // dropped back and resting again
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(count(crates[i]->name() + " contact Ground"), cases[i].contacts) << "lift " << cases[i].lift;
        EXPECT_NEAR(crates[i]->transform().position().y, 0.5f, 0.05f);
    }
}

// Hiding, destroying or freezing (kinematic) a body that stands in a trigger ends its overlap
// at once, on both sides.
TEST_F(PhysicsEventsTest, BodyLeavingSimulationInsideTriggerGetsExit) {
    struct Case {
        const char* name;
        void (*act)(SceneObject& car);
    };
    const Case cases[] = {
        {"hidden", [](SceneObject& c) { c.set_active(false); }},
        {"destroyed", [](SceneObject& c) { c.destroy(); }},
        {"kinematic", [](SceneObject& c) { c.get_component<Rigidbody>()->set_kinematic(true); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* bay = trigger_box("Bay", {0, 0, 0}, {4, 4, 4});
        SceneObject* car = body_with_marker({0, 0, 0});
        frames(3);
        ASSERT_EQ(count("Bay enter Car"), 1);
        k.act(*car);
        frames(1);
        EXPECT_EQ(count("Bay exit Car"), 1);
        EXPECT_EQ(count("Bay exit Front"), 1);
        bay->destroy();
        if (car->handle()) car->destroy();
        frames(1);
        log.clear();
    }
}

// Showing a trigger again keeps the shape it had (no rebuild, no allocation) only while the
// numbers it was built from still hold.
TEST_F(PhysicsEventsTest, TriggerShownAgainKeepsItsShapeUnlessItChangedWhileHidden) {
    struct Case {
        const char* name;
        glm::vec3 size;
        glm::vec3 scale;
        bool same_shape;
        bool enters;  // the car beside the bay is inside it once the bay is big enough
    };
    const Case cases[] = {
        {"unchanged", {2, 2, 2}, {1, 1, 1}, true, false},
        {"resized", {6, 6, 6}, {1, 1, 1}, false, true},
        {"rescaled", {2, 2, 2}, {3, 3, 3}, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* bay = trigger_box("Bay", {0, 0, 0}, {2, 2, 2});
        SceneObject* car = body_with_marker({2.5f, 0, 0});
        frames(2);
        auto* box = bay->get_component<BoxCollider>();
        const btCollisionShape* built = box->shape();
        ASSERT_NE(built, nullptr);
        bay->set_active(false);
        frames(1);
        box->size = k.size;
        bay->transform().set_local_scale(k.scale);
        bay->set_active(true);
        frames(2);
        EXPECT_EQ(box->shape() == built, k.same_shape);
        EXPECT_EQ(count("Bay enter Car"), k.enters ? 1 : 0);
        bay->destroy();
        car->destroy();
        frames(1);
        log.clear();
    }
}

TEST_F(PhysicsEventsTest, LayerMatrixLetsBodiesPassThrough) {
    world.gravity = {0, -9.81f, 0};
    constexpr int kA = 8, kB = 9;
    world.set_layer_collision(kA, kB, false);
    EXPECT_FALSE(world.layers_collide(kA, kB));
    EXPECT_FALSE(world.layers_collide(kB, kA));
    EXPECT_TRUE(world.layers_collide(kA, kA));
    EXPECT_FALSE(world.layers_collide(-1, 40));

    SceneObject* floor = eng.create_object("Floor");
    floor->set_layer(kA);
    floor->transform().set_position({0, -0.5f, 0});
    floor->add_component<BoxCollider>()->size = {20, 1, 20};
    SceneObject* ghost = eng.create_object("Ghost");
    ghost->set_layer(kB);
    ghost->transform().set_position({0, 1, 0});
    ghost->add_component<Rigidbody>();
    ghost->add_component<BoxCollider>();
    SceneObject* solid = eng.create_object("Solid");
    solid->transform().set_position({3, 1, 0});
    solid->add_component<Rigidbody>();
    solid->add_component<BoxCollider>();
    frames(60);
    EXPECT_LT(ghost->transform().position().y, -2.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
