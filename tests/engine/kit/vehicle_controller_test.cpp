#include "engine/kit/vehicle_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/engine_types.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "test_car.h"

namespace {

using namespace engine;
using parkade_test::build_ground;
using parkade_test::build_test_car;
using parkade_test::TestCar;
using parkade_test::yaw_degrees;

// One car on flat ground, stepped at the fixed 0.02 s.
class DrivingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng.add_module(&world);
        build_ground(eng);
        car = build_test_car(eng);
        settle();
    }
    void settle() {
        // 50 frames of 0.02 s give the car one second without input to come to rest on its wheels.
        for (int i = 0; i < 50; ++i) frame(0, 0, false);
    }
    void frame(float motor, float steer, bool handbrake) {
        // The input goes in before the frame runs, so this very frame acts on it.
        car.controller->move(motor, steer, handbrake);
        eng.run_frame();
    }
    // Runs frames while `keep_going` holds, at most `max_frames`; returns the frames run.
    int drive_while(float motor, float steer, bool handbrake, int max_frames, const std::function<bool()>& keep_going) {
        int n = 0;
        // The condition is asked before each frame, so one that is false at the start runs no
        // frames and returns 0. A return of `max_frames` means the limit ended the drive.
        while (n < max_frames && keep_going()) {
            frame(motor, steer, handbrake);
            ++n;
        }
        return n;
    }
    float max_rear_slip() const {
        float s = 0.0f;
        // Wheels 2 and 3 are the rear pair. A wheel off the ground has no hit and is passed over,
        // so with both in the air the result is 0.
        for (int i = 2; i < 4; ++i) {
            WheelHit h;
            if (car.wheels[static_cast<size_t>(i)]->get_ground_hit(h)) s = std::max(s, std::abs(h.sideways_slip));
        }
        return s;
    }
    glm::vec3 pos() const { return car.root->transform().position(); }

    Engine eng{EngineOptions{.fixed_dt = 0.02f}};
    PhysicsWorld world;
    TestCar car;
};

TEST_F(DrivingTest, CarRestsLevelOnItsWheels) {
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->is_grounded());
    EXPECT_NEAR(pos().y, 0.55f, 0.05f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.05f);
    EXPECT_NEAR(yaw_degrees(*car.root), 0.0f, 0.01f);
}

TEST_F(DrivingTest, FullThrottleReachesTopSpeedAndMorePowerGetsThereSooner) {
    struct Case {
        float engine_power, top_kmh;
    };
    // The second case changes only the power and the third only the top speed, each against the
    // first.
    const Case cases[] = {{1500, 120}, {3000, 120}, {1500, 60}};
    int frames_to_50[3] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        car.root->destroy();
        eng.run_frame();
        // The new car replaces the pointers to the destroyed one. Each case starts 10 m further
        // along z.
        car = build_test_car(eng, {0, 0.55f, static_cast<float>(i) * 10.0f});
        car.controller->set_engine_power(cases[i].engine_power);
        car.controller->set_top_speed(cases[i].top_kmh);
        settle();
        frames_to_50[i] = drive_while(1, 0, false, 3000, [&] { return car.controller->speed_kmh() < 50.0f; });
        // Another 1500 frames, or 30 s, let the speed level out before it is compared. The 3%
        // tolerance is 3.6 km/h at 120 and 1.8 km/h at 60.
        drive_while(1, 0, false, 1500, [] { return true; });
        EXPECT_NEAR(car.controller->speed_kmh(), cases[i].top_kmh, cases[i].top_kmh * 0.03f);
        EXPECT_GT(car.controller->forward_speed_kmh(), 0.0f);
        EXPECT_FALSE(car.controller->is_braking());
    }
    // If the first case took 200 frames, the second must take fewer than 150.
    EXPECT_LT(frames_to_50[1], frames_to_50[0] * 0.75);  // twice the power: clearly quicker
}

TEST_F(DrivingTest, BrakingFrom100StopsInBelievableDistanceAndWeakerBrakesStopLater) {
    const float powers[] = {5000, 2500};
    float distance[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(powers[i]);
        car.root->destroy();
        eng.run_frame();
        car = build_test_car(eng, {static_cast<float>(i) * 10.0f, 0.55f, 0});
        car.controller->set_brake_power(powers[i]);
        settle();
        drive_while(1, 0, false, 3000, [&] { return car.controller->speed_kmh() < 100.0f; });
        const glm::vec3 from = pos();
        int not_braking = 0;
        // This check runs before each frame and so sees the state left by the frame before. On its
        // first call the input is still the full throttle of the run-up, which is why frames count
        // only once the motor input is negative. Below 5 km/h nothing is counted, as braking may
        // give way to reversing there.
        const int n = drive_while(-1, 0, false, 3000, [&] {
            if (car.controller->speed_kmh() > 5.0f && car.controller->motor_input() < 0.0f) {
                not_braking += !car.controller->is_braking() || car.controller->is_reversing();
            }
            return car.controller->speed_kmh() > 1.0f;
        });
        // More than 50 frames means the stop took over a second.
        EXPECT_GT(n, 50);
        EXPECT_EQ(not_braking, 0);
        distance[i] = glm::length(pos() - from);
        EXPECT_LT(std::abs(yaw_degrees(*car.root)), 3.0f);  // straight line
    }
    EXPECT_GT(distance[0], 20.0f);
    EXPECT_LT(distance[0], 60.0f);
    // Half the brake power must lengthen the stop by at least a fifth: 30 m would have to become
    // more than 36 m.
    EXPECT_GT(distance[1], distance[0] * 1.2f);
}

// The front wheels' angle at full steering input, up to speed: with speed-sensitive
// steering the lock narrows to the high-speed share at 100 km/h; without it the full lock
// stays. Standing still both give the full lock.
TEST_F(DrivingTest, SpeedSensitiveSteeringNarrowsTheLockAtSpeedAndOffKeepsItWhole) {
    struct Case {
        bool sensitive;
        float at_speed;  // expected share of the full lock at 100 km/h
    };
    for (const Case c : {Case{true, car.controller->highSpeedSteer}, Case{false, 1.0f}}) {
        SCOPED_TRACE(c.sensitive);
        car.controller->speedSensitiveSteering = c.sensitive;
        frame(0, 1.0f, false);
        EXPECT_NEAR(car.wheels[0]->steer_angle, car.controller->maxSteerAngle, 0.5f);
        car.root->get_component<Rigidbody>()->set_velocity(car.root->transform().forward() * (100.0f / 3.6f));
        frame(0, 1.0f, false);
        EXPECT_NEAR(car.wheels[0]->steer_angle / car.controller->maxSteerAngle, c.at_speed, 0.05f);
        car.root->get_component<Rigidbody>()->set_velocity(glm::vec3(0.0f));
        settle();
    }
}

TEST_F(DrivingTest, SteeringTurnsWithGripAndHandbrakeSlidesTheRear) {
    drive_while(0.5f, 0, false, 3000, [&] { return car.controller->speed_kmh() < 40.0f; });
    // A steady turn: the car comes round, the tyres hold.
    const float yaw0 = yaw_degrees(*car.root);
    // The peak over the whole turn is kept, so a short loss of grip counts too. The same limit of
    // 0.07 divides holding from sliding in both halves of the test.
    float grip_slip = 0.0f;
    for (int i = 0; i < 25; ++i) {
        frame(0.3f, 0.4f, false);
        grip_slip = std::max(grip_slip, max_rear_slip());
    }
    float turned = yaw_degrees(*car.root) - yaw0;
    EXPECT_GT(turned, 10.0f);  // positive steering turns right (clockwise from above)
    EXPECT_LT(grip_slip, 0.07f);
    // Hand brake in the turn: the rear lets go, skid-mark territory.
    const float yaw1 = yaw_degrees(*car.root);
    float slide_slip = 0.0f;
    for (int i = 0; i < 25; ++i) {
        frame(0.0f, 1.0f, true);
        slide_slip = std::max(slide_slip, max_rear_slip());
        // The pedal is at zero here, so the hand brake alone must count as braking.
        EXPECT_TRUE(car.controller->is_braking());
    }
    EXPECT_GT(slide_slip, 0.07f);
    // Only the size of the turn matters, not which way the slide takes the car.
    EXPECT_GT(std::abs(yaw_degrees(*car.root) - yaw1), 10.0f);
}

TEST_F(DrivingTest, ReleasedThrottleCoastsToAStopWithinAFewMetres) {
    // A half-second tap of full throttle from standstill, then nothing: engine braking and
    // rolling resistance bring the car to rest soon; without engine braking it rolls on.
    struct Case {
        float engine_braking, max_metres, max_seconds;
    };
    // The second case has wide limits because it is there for the comparison at the end. Its time
    // limit still bites: a car rolling after all 5000 frames gives 5000 * 0.02 = 100 s, which is
    // not below 100.
    const Case cases[] = {{300, 3.0f, 4.0f}, {0, 100.0f, 100.0f}};
    float metres[2] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].engine_braking);
        car.root->destroy();
        eng.run_frame();
        car = build_test_car(eng, {static_cast<float>(i) * 10.0f, 0.55f, 0});
        car.controller->engineBraking = cases[i].engine_braking;
        car.controller->enginePower = 1400;
        settle();
        const glm::vec3 from = pos();
        for (int f = 0; f < 25; ++f) frame(1, 0, false);
        const int coasting = drive_while(0, 0, false, 5000, [&] { return car.controller->speed_kmh() > 0.1f; });
        // Measured from before the tap, so the half second of throttle is part of the distance.
        metres[i] = glm::length(pos() - from);
        EXPECT_LT(metres[i], cases[i].max_metres);
        EXPECT_LT(static_cast<float>(coasting) * 0.02f, cases[i].max_seconds);
    }
    EXPECT_GT(metres[1], metres[0] * 2.0f);
}

TEST_F(DrivingTest, CoastBrakeAndLaunchLimitsGiveLightAndHeavyCarsTheSameShortTap) {
    // A half-second tap, then nothing. With the launch limits and the coast brake set per unit
    // of mass, a light car and a heavy one, weak or strong, move about the same short distance
    // and stand soon; without the limits the strong light car's tap is far quicker and the weak
    // heavy car's far slower.
    struct Case {
        float mass, engine_power;
        bool limits;
    };
    const Case cases[] = {{900, 800, true},   {900, 6000, true},  {1900, 800, true},
                          {1900, 6000, true}, {900, 6000, false}, {1900, 800, false}};
    float tap_kmh[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.mass) + " kg, " + std::to_string(c.engine_power) + " N·m" +
                     (c.limits ? "" : ", no limits"));
        car.root->destroy();
        eng.run_frame();
        car = build_test_car(eng, {static_cast<float>(i) * 10.0f, 0.55f, 0});
        car.body->set_mass(c.mass);
        car.controller->enginePower = c.engine_power;
        car.controller->engineBraking = 0;
        if (c.limits) {
            car.controller->coastDeceleration = 1.0f;
            car.controller->coastDrag = 1.8f;
            car.controller->coastMaxDeceleration = 5.0f;
            car.controller->launchMinAcceleration = 4.5f;
            car.controller->launchMaxAcceleration = 6.5f;
        }
        settle();
        const glm::vec3 from = pos();
        for (int f = 0; f < 25; ++f) frame(1, 0, false);
        tap_kmh[i] = car.controller->speed_kmh();
        if (!c.limits) continue;
        const int coasting = drive_while(0, 0, false, 2000, [&] { return car.controller->speed_kmh() > 0.1f; });
        const float metres = glm::length(pos() - from);
        // 4.5 to 6.5 m/s² for half a second, less the tyres' rolling resistance.
        EXPECT_GT(tap_kmh[i], 7.0f);
        EXPECT_LT(tap_kmh[i], 12.0f);
        EXPECT_GT(metres, 1.0f);
        EXPECT_LT(metres, 2.5f);
        EXPECT_LT(static_cast<float>(coasting) * 0.02f, 1.5f);
    }
    EXPECT_GT(tap_kmh[4], tap_kmh[1] * 1.3f) << "no launch limit: the strong light car's tap is much quicker";
    EXPECT_LT(tap_kmh[5], tap_kmh[2] * 0.6f) << "no launch floor: the weak heavy car's tap is much slower";
}

// The player's car with the content's coast brake and launch limits, `x` metres to the side.
TestCar parking_car(Engine& eng, float x) {
    TestCar c = build_test_car(eng, {x, 0.55f, 0});
    c.controller->coastDeceleration = 1.0f;
    c.controller->coastDrag = 1.8f;
    c.controller->coastMaxDeceleration = 5.0f;
    c.controller->launchMinAcceleration = 4.5f;
    c.controller->launchMaxAcceleration = 6.5f;
    return c;
}

TEST_F(DrivingTest, BacksOffAVanOrAWallItIsPressedAgainst) {
    // At parking speed into a standing van (its body starts above the ground) and a wall, then
    // the throttle held against it for a second: backing off moves the car clear within a
    // second, its wheels on the ground.
    struct Case {
        const char* what;
        glm::vec3 at, size;
    };
    const Case cases[] = {
        {"a standing van", {0.0f, 1.45f, 12.0f}, {2.0f, 2.3f, 5.0f}},
        {"a wall", {0.0f, 1.0f, 10.0f}, {6.0f, 2.0f, 0.4f}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const float x = 20.0f + static_cast<float>(i) * 12.0f;
        SceneObject* block = eng.create_object("Block");
        block->transform().set_position(c.at + glm::vec3(x, 0.0f, 0.0f));
        block->add_component<BoxCollider>()->size = c.size;
        car.root->destroy();
        eng.run_frame();
        car = parking_car(eng, x);
        settle();
        drive_while(1, 0, false, 500, [&] { return car.controller->speed_kmh() < 8.0f; });
        drive_while(1, 0, false, 600, [&] { return car.controller->speed_kmh() > 2.0f; });  // until it meets it
        for (int f = 0; f < 50; ++f) frame(1, 0, false);                                    // pressed against it
        const glm::vec3 pressed = pos();
        EXPECT_GT(pressed.z, c.at.z - c.size.z * 0.5f - 2.5f) << "drove up to it";
        for (int f = 0; f < 50; ++f) frame(-1, 0, false);
        EXPECT_GT(pressed.z - pos().z, 0.5f) << "backed off within a second";
        for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->is_grounded());
        block->destroy();
    }
}

TEST_F(DrivingTest, ClimbsATenCentimetreKerbAtParkingSpeedAndComesDownAgain) {
    SceneObject* kerb = eng.create_object("Kerb");
    kerb->transform().set_position({0.0f, 0.05f, 16.0f});  // its edge at z 6
    kerb->add_component<BoxCollider>()->size = {6.0f, 0.1f, 20.0f};
    float top = 0.0f;
    car.root->destroy();
    eng.run_frame();
    car = parking_car(eng, 0.0f);
    settle();
    drive_while(1, 0, false, 500, [&] { return car.controller->speed_kmh() < 8.0f; });
    // Held at about 8 km/h until both axles are up.
    int climbing = 0;
    for (; climbing < 300 && pos().z < 10.0f; ++climbing) {
        top = std::max(top, pos().y);
        frame(car.controller->speed_kmh() < 8.0f ? 1.0f : 0.0f, 0, false);
    }
    EXPECT_LT(climbing, 300) << "stuck at the kerb";
    EXPECT_GT(top, 0.55f + 0.08f) << "rode up onto it";
    drive_while(0, 0, false, 200, [&] { return car.controller->speed_kmh() > 0.1f; });
    const int down = drive_while(-1, 0, false, 300, [&] { return pos().z > 2.0f; });
    EXPECT_LT(down, 300) << "stuck coming down";
    drive_while(0, 0, false, 200, [&] { return car.controller->speed_kmh() > 0.1f; });
    EXPECT_NEAR(pos().y, 0.55f, 0.05f) << "back on the road";
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->is_grounded());
}

TEST_F(DrivingTest, ReleasedBrakeAtAStandstillLeavesTheCarWhereItStopped) {
    // Braked to a stop from a crawl or from town speed (the body still pitching), or held at
    // standstill: once the brake is released with no throttle, nothing may push the car along.
    const float approach_kmh[] = {0, 8, 30};
    for (size_t i = 0; i < std::size(approach_kmh); ++i) {
        SCOPED_TRACE(approach_kmh[i]);
        car.root->destroy();
        eng.run_frame();
        car = build_test_car(eng, {static_cast<float>(i) * 10.0f, 0.55f, 0});
        settle();
        // For the approach speed of 0 the condition is false at once, so that car never gets any
        // throttle: it is the case held at standstill.
        drive_while(1, 0, false, 500, [&] { return car.controller->speed_kmh() < approach_kmh[i]; });
        drive_while(0, 0, true, 500, [&] { return car.controller->speed_kmh() > 0.3f; });
        // The brake is held for another 0.2 s, so the release starts from a car that has stopped
        // and not from one still creeping at 0.3 km/h.
        for (int f = 0; f < 10; ++f) frame(0, 0, true);
        const glm::vec3 stopped = pos();
        float max_speed = 0.0f;
        for (int f = 0; f < 200; ++f) {
            frame(0, 0, false);
            // The top speed is watched as well as the distance, since a car that rocks forward and
            // back could end where it began.
            max_speed = std::max(max_speed, car.controller->speed_kmh());
        }
        EXPECT_LT(glm::length(pos() - stopped), 0.05f);
        EXPECT_LT(max_speed, 0.5f);
    }
}

TEST_F(DrivingTest, HandbrakeStopInAStraightLineDoesNotSpin) {
    // A slight yaw at the moment the rear locks is what turns a locked-rear stop into a spin;
    // the stability assist takes it out, and without the assist the car swaps ends.
    struct Case {
        float slide_allowance;
        bool spins;
    };
    // A slide allowance of 0 is the case without the assist, and it must spin: this shows that the
    // nudge below is strong enough to test anything.
    const Case cases[] = {{1.5f, false}, {0.0f, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].slide_allowance);
        car.root->destroy();
        eng.run_frame();
        car = build_test_car(eng, {static_cast<float>(i) * 10.0f, 0.55f, 0});
        car.controller->slideAllowance = cases[i].slide_allowance;
        settle();
        drive_while(1, 0, false, 3000, [&] { return car.controller->speed_kmh() < 60.0f; });
        // 0.6 rad/s is about 34 degrees per second of yaw, given just before the hand brake goes
        // on.
        car.body->set_angular_velocity({0, 0.6f, 0});
        const float yaw0 = yaw_degrees(*car.root);
        const glm::vec3 from = pos();
        drive_while(0, 0, true, 1000, [&] { return car.controller->speed_kmh() > 1.0f; });
        float turned = std::abs(yaw_degrees(*car.root) - yaw0);
        // Headings wrap at 180, so a difference is folded to the shorter way round: from 170 to
        // -170 reads as 340 and becomes 20.
        if (turned > 180.0f) turned = 360.0f - turned;
        // The comparison works both ways: a car that should spin and does not fails as well.
        EXPECT_EQ(turned > 45.0f, cases[i].spins) << turned << " degrees";
        if (!cases[i].spins) {
            EXPECT_LT(glm::length(pos() - from), 35.0f) << "a locked rear stops from 60 km/h";
        }
    }
}

TEST_F(DrivingTest, NegativeMotorFromStandstillReversesWithLights) {
    SceneObject* brake_lamp = eng.create_object("BrakeLamp", car.root);
    SceneObject* reverse_lamp = eng.create_object("ReverseLamp", car.root);
    // The lamps are ordinary child objects; the controller shows its lights by switching them
    // active or inactive.
    car.controller->brake_lights().emplace_back(brake_lamp);
    car.controller->reverse_lights().emplace_back(reverse_lamp);
    for (int i = 0; i < 250; ++i) frame(-1, 0, false);
    EXPECT_TRUE(car.controller->is_reversing());
    EXPECT_FALSE(car.controller->is_braking());
    EXPECT_TRUE(reverse_lamp->active_self());
    EXPECT_FALSE(brake_lamp->active_self());
    EXPECT_LT(pos().z, -5.0f);
    // Forward speed is signed, so full reverse reads as the negative of the reverse limit.
    EXPECT_NEAR(car.controller->forward_speed_kmh(), -car.controller->maxReverseSpeed, 2.0f);
    // Forward pedal while rolling back brakes first.
    frame(1, 0, false);
    EXPECT_TRUE(car.controller->is_braking());
    // The lamps are read after a second frame with the same pedal, one frame later than the
    // braking state itself.
    frame(1, 0, false);
    EXPECT_TRUE(brake_lamp->active_self());
    EXPECT_FALSE(reverse_lamp->active_self());
}

TEST_F(DrivingTest, SameInputsGiveTheSameTrajectory) {
    // Each run has its own engine and physics world, so nothing can carry over from the first to
    // the second or from the fixture's car.
    auto run = [](std::vector<glm::vec3>& track) {
        Engine e{EngineOptions{.fixed_dt = 0.02f}};
        PhysicsWorld w;
        e.add_module(&w);
        build_ground(e);
        TestCar c = build_test_car(e);
        for (int i = 0; i < 400; ++i) {
            const float t = static_cast<float>(i) * 0.02f;
            // The inputs depend on the frame number alone: throttle for 300 frames, then brake and
            // reverse, with steering that swings from side to side and the hand brake on for
            // frames 201 to 239.
            c.controller->move(i < 300 ? 1.0f : -1.0f, std::sin(t), i > 200 && i < 240);
            e.run_frame();
            track.push_back(c.root->transform().position());
        }
    };
    std::vector<glm::vec3> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    // The positions must be exactly equal, with no tolerance. The assert stops at the first frame
    // that differs, which is where the runs part.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
    // Two cars that never moved would also match, so the track must cover real ground.
    EXPECT_GT(glm::length(a.back() - a.front()), 20.0f);
}

TEST(TestCarTemplate, LoadsAndDrives) {
    Engine eng{EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/tests/content", .fixed_dt = 0.02f}};
    PhysicsWorld world;
    eng.add_module(&world);
    register_engine_types();
    build_ground(eng);
    SceneObject* car = eng.scenes().instantiate("TestCar", {0, 0.55f, 0});
    ASSERT_NE(car, nullptr);
    auto* vc = car->get_component<kit::VehicleController>();
    ASSERT_NE(vc, nullptr);
    ASSERT_EQ(vc->wheels.size(), 4u);
    for (int i = 0; i < 200; ++i) {
        vc->move(1, 0, false);
        eng.run_frame();
    }
    EXPECT_GT(vc->speed_kmh(), 30.0f);
    EXPECT_GT(car->transform().position().z, 5.0f);
}

}  // namespace
