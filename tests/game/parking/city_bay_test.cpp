// The city's reward bays: which poses of the player's car count as parked, and the reward is
// paid once, in the store, with the HUD told.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/parking/city_bay.h"

namespace {

using engine::SceneObject;

// The bay stands at (10, 0, 5), turned a quarter turn so that its length runs along world x, and
// place() gives the car the same quarter turn, so a yaw of 0 lines up with the bay. Nothing hands
// the car to the bay; its tag and body are all the bay has to go by.
class CityBayTest : public ::testing::Test {
public:
    void SetUp() override {
        game::register_game_types();
        eng.set_prefs(&prefs);
        prefs.set_int("Coins", 500);
        SceneObject* b = eng.create_object("BayA");
        b->transform().set_position({10, 0, 5});
        b->transform().set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // along +x
        bay = b->add_component<game::CityBay>();
        message = eng.create_object("Message")->add_component<engine::Text>();
        message->object().set_active(false);
        sign = eng.create_object("Sign");
        bay->message = engine::Handle<engine::Text>(message);
        bay->sign = engine::ObjectRef(sign);
        car = eng.create_object("Car");
        car->set_tag("Player");
        body = car->add_component<engine::Rigidbody>();
    }
    // The offset is in world axes, while the speed acts along the car's own nose, whatever its
    // yaw.
    void place(glm::vec3 offset, float yaw_deg, float speed = 0.0f) {
        car->transform().set_position(glm::vec3(10, 0.6f, 5) + offset);
        const glm::quat q = glm::angleAxis(glm::radians(90.0f + yaw_deg), glm::vec3(0, 1, 0));
        car->transform().set_rotation(q);
        body->set_velocity(q * glm::vec3(0, 0, speed));
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.run_frame();
    }

    // Declared before the engine, which keeps a pointer to it, so that the store is destroyed
    // after the engine.
    engine::PrefStore prefs{":memory:"};
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    game::CityBay* bay = nullptr;
    engine::Text* message = nullptr;
    SceneObject* sign = nullptr;
    SceneObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST_F(CityBayTest, PosesInsideTheTolerancesParkAndOthersDoNot) {
    struct Case {
        const char* what;
        glm::vec3 offset;  // world: the bay runs along x
        float yaw;
        float speed;
        bool parked;
    };
    // Offset x is distance along the bay and z is distance aside. The rows bracket the limits:
    // between 0.4 and 0.6 m aside, between 0.7 and 1 m along, and between 10 and 15 degrees, with
    // a half turn counted as straight.
    const Case cases[] = {
        {"centred", {0, 0, 0}, 0, 0, true},
        {"facing the other way", {0, 0, 0}, 180, 0, true},
        {"0.4 m aside, 0.7 m along, 10 degrees", {0.7f, 0, 0.4f}, 10, 0, true},
        {"0.6 m aside", {0, 0, 0.6f}, 0, 0, false},
        {"1 m along", {1.0f, 0, 0}, 0, 0, false},
        {"15 degrees", {0, 0, 0}, 15, 0, false},
        {"across the bay", {0, 0, 0}, 90, 0, false},
        {"rolling at 1 m/s", {0, 0, 0}, 0, 1.0f, false},
    };
    // One frame lets the bay start up. After that each pose is judged directly by CarIsParked,
    // with no frame in between.
    run(1);
    for (const Case& c : cases) {
        place(c.offset, c.yaw, c.speed);
        EXPECT_EQ(bay->CarIsParked(), c.parked) << c.what;
    }
}

TEST_F(CityBayTest, StandingInTheBayPaysOnceAndTellsThePlayer) {
    place({3, 0, 0}, 0);  // outside
    run(60);
    EXPECT_EQ(prefs.get_int("Coins"), 500);
    place({0, 0, 0}, 0);
    run(25);  // half a second: not yet
    EXPECT_FALSE(bay->claimed);
    // Together with the 25 frames before, the car has now stood for 55 frames, or 1.1 s, so the
    // wait has to end between 0.5 s and 1.1 s.
    run(30);
    EXPECT_TRUE(bay->claimed);
    EXPECT_EQ(prefs.get_int("Coins"), 600);
    EXPECT_TRUE(message->object().active_self());
    EXPECT_EQ(message->text, "PARKED! +100 COINS  (600)");
    EXPECT_FALSE(sign->active_self()) << "the sign over a paid bay goes";

    place({5, 0, 0}, 0);
    run(10);
    place({0, 0, 0}, 0);
    // At 0.02 s a frame this is 4 s, several times the wait for a payment, so a second reward
    // would show in the coins.
    run(200);  // leaving and parking again in the same visit pays nothing more
    EXPECT_EQ(prefs.get_int("Coins"), 600);
    EXPECT_FALSE(message->object().active_self()) << "the message goes after its time";
}

}  // namespace
