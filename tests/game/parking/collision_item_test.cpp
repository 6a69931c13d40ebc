/*
 * Checks how hits on obstacles are counted and when they end a level. A test builds the manager of
 * one pack, adds obstacles of the same pack and calls their collision handler with a contact made
 * by hand, then reads the count, the stored totals, the menus and the sounds. The manager has to
 * come first, because an obstacle looks for it while being created and stays idle if there is
 * none. Frames run between hits to let a cooldown, a blinking lamp or the finish countdown move
 * on.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/light.h"
#include "game/parking/collision_item.h"
#include "parking_fixture.h"

namespace {

using engine::SceneObject;
using parking_test::LevelFixture;

class CollisionItemTest : public LevelFixture {
protected:
    template <class Item>
    Item* make_obstacle(const std::string& name) {
        return make(name)->add_component<Item>();
    }
    // A contact begun by a collider on `body_object` (its rigid body decides whose hit it is).
    engine::Collision contact_from(SceneObject* collider_object) {
        // A second contact from the same object reuses its box, so repeated hits do not pile up
        // colliders on it.
        auto* collider = collider_object->get_component<engine::BoxCollider>();
        if (!collider) collider = collider_object->add_component<engine::BoxCollider>();
        engine::Collision c;
        c.collider = collider;
        // A child without a body of its own reports the body of its parent, which lets a bumper
        // count as the car. The other fields of the contact keep their defaults.
        c.rigidbody = collider->attached_rigidbody();
        return c;
    }
    // The car is found by name, so make_level or make_player must have run before this.
    engine::Collision car_contact() { return contact_from(engine_find("Car")); }
    SceneObject* engine_find(const char* name) { return eng.find(name); }
};

TEST_F(CollisionItemTest, ThreeObstaclesWithinASecondAllCountAndTheThirdFailsTheLevel) {
    auto* m = make_level<game::ParkingManager2>();
    game::CollisionItem2* items[] = {make_obstacle<game::CollisionItem2>("Cone1"),
                                     make_obstacle<game::CollisionItem2>("Cone2"),
                                     make_obstacle<game::CollisionItem2>("Cone3")};
    EXPECT_EQ(items[0]->triggerManager.get(), m);
    // The hits fall at 0, 0.3 and 0.6 s. The cooldown belongs to each obstacle and not to the
    // level, so all three count, and the third reaches the limit.
    for (auto* item : items) {
        item->on_collision_enter(car_contact());
        run_seconds(0.3f);
    }
    EXPECT_EQ(prefs.get_int("TotalCollisions"), 3);
    EXPECT_EQ(collisions_text->text, "3");
    EXPECT_TRUE(failed_menu->active_self());
    EXPECT_EQ(failed_reason->text, "Too many hits");
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(player_body->is_kinematic());
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);
    EXPECT_TRUE(alarm->is_playing());
    EXPECT_EQ(eng.find("Manager")->get_component<game::ParkingManager2>(), nullptr) << "the manager left the level";
    // Hits after the failure count nothing.
    items[0]->on_collision_enter(car_contact());
    EXPECT_EQ(prefs.get_int("TotalCollisions"), 3);
}

TEST_F(CollisionItemTest, TheSameObstacleCountsOncePerThreeSeconds) {
    auto* m = make_level<game::ParkingManager3>();
    auto* cone = make_obstacle<game::CollisionItem3>("Cone");
    cone->on_collision_enter(car_contact());
    run_seconds(1.0f);
    // Only 1 s after the counted hit, so this one is ignored.
    cone->on_collision_enter(car_contact());
    EXPECT_EQ(m->CollisionCount, 1);
    // Now 3.1 s have passed since the counted hit but only 2.1 s since the ignored one, so the
    // next hit counts only if an ignored hit does not restart the wait. CanCollid is false once
    // the obstacle is ready again.
    run_seconds(2.1f);
    EXPECT_FALSE(cone->CanCollid);
    cone->on_collision_enter(car_contact());
    EXPECT_EQ(m->CollisionCount, 2);
    EXPECT_EQ(prefs.get_int("TotalCollisions"), 2);
}

TEST_F(CollisionItemTest, OnlyTheBodyOfThePlayerCounts) {
    auto* m = make_level<game::ParkingManagerZaman>();
    auto* cone = make_obstacle<game::CollisionItemZaman>("Cone");
    SceneObject* traffic = make("TrafficCar");
    traffic->set_tag("Vehicle");
    // With its own body tagged "Vehicle", the traffic car's contact does not lead to the player.
    traffic->add_component<engine::Rigidbody>();
    cone->on_collision_enter(contact_from(traffic));
    EXPECT_EQ(m->CollisionCount, 0);
    // An untagged bumper collider of the player's body is the player's hit.
    SceneObject* bumper = make("Bumper", eng.find("Car"));
    cone->on_collision_enter(contact_from(bumper));
    EXPECT_EQ(m->CollisionCount, 1);
}

TEST_F(CollisionItemTest, HittingTheLimitDuringTheCountdownMeansTheLevelIsNeverScored) {
    auto* m = make_level<game::ParkingManager4>();
    park(*m, true);
    run_seconds(1.0f);
    ASSERT_TRUE(m->finish_pending());
    // Two hits are preset, so the single one that follows is the third and fails the level while
    // the finish is still pending.
    m->CollisionCount = 2;
    make_obstacle<game::CollisionItem4>("Wall")->on_collision_enter(car_contact());
    // Long enough for the countdown to have run out, so a finish that was not cancelled would show
    // its menu and add a pass.
    run_seconds(5.0f);
    EXPECT_FALSE(finish_menu->active_self());
    EXPECT_EQ(prefs.get_int("TotalPassed"), 0);
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);
}

TEST_F(CollisionItemTest, PackZTakesTheControlsAwayByTheirCanvas) {
    auto* m = make_level<game::ParkingManagerz>();
    m->CollisionCount = 2;
    // This is the third hit. In this pack the controls object stays active and only its canvas is
    // switched off, whereas ParkingManager2 hides the whole object.
    make_obstacle<game::CollisionItemz>("Wall")->on_collision_enter(car_contact());
    EXPECT_TRUE(failed_menu->active_self());
    EXPECT_TRUE(controls->active_self());
    EXPECT_FALSE(controls_canvas->enabled());
}

TEST_F(CollisionItemTest, LivesIconsGoOneByOneAndNoAlarmSounds) {
    // Nothing hands the icons to the manager or the cones, so their tags are the only link. The
    // first hit hides the one tagged kaza1 and the second the one tagged kaza2.
    SceneObject* life1 = make("Life1");
    life1->set_tag("kaza1");
    SceneObject* life2 = make("Life2");
    life2->set_tag("kaza2");
    auto* m = make_level<game::ParkingManager5>();
    game::CollisionItem5* cones[] = {make_obstacle<game::CollisionItem5>("Cone1"),
                                     make_obstacle<game::CollisionItem5>("Cone2")};
    cones[0]->on_collision_enter(car_contact());
    EXPECT_FALSE(life1->active_self());
    EXPECT_TRUE(life2->active_self());
    cones[1]->on_collision_enter(car_contact());
    EXPECT_FALSE(life2->active_self());
    EXPECT_EQ(m->CollisionCount, 2);
    EXPECT_FALSE(alarm->is_playing());
}

TEST_F(CollisionItemTest, ParkedCarAllowsAFourthHitBlinksItsAlarmAndAThreeHitFinishScores) {
    auto* m = make_level<game::ParkingManager>();
    SceneObject* parked = make("ParkedCar");
    auto* siren = parked->add_component<engine::AudioSource>();
    siren->clip = "alarm";
    auto* lamp = make("Lamp")->add_component<engine::Light>();
    auto* car_item = parked->add_component<game::CollisionItemCar>();
    // The lamp starts enabled, so the first switch of the alarm turns it off and the next one,
    // within 1.1 s, turns it on again.
    car_item->AlarmLights = {engine::Handle<engine::Light>(lamp)};
    auto* cone = make_obstacle<game::CollisionItem>("Cone");

    cone->on_collision_enter(car_contact());
    // The second hit comes in the same frame as the first but on another obstacle, so no cooldown
    // stops it.
    car_item->on_collision_enter(car_contact());
    EXPECT_FALSE(lamp->enabled()) << "the alarm switches the lamp at once";
    EXPECT_TRUE(siren->is_playing());
    EXPECT_TRUE(alarm->is_playing());
    run_seconds(1.1f);
    EXPECT_TRUE(lamp->enabled());
    // That makes 3.1 s since the parked car was last hit, so its cooldown is over and the next hit
    // counts and starts a second alarm.
    run_seconds(2.0f);
    car_item->on_collision_enter(car_contact());  // third hit, on the parked car
    EXPECT_EQ(m->CollisionCount, 3);
    EXPECT_EQ(car_item->alarms_started(), 2);
    EXPECT_FALSE(failed_menu->active_self());

    park(*m, true);
    // This outlasts the countdown. Three hits still count as a pass in the stored totals, even
    // though the clip chosen is "failure".
    run_seconds(4.1f);
    EXPECT_TRUE(m->FinisheD);
    EXPECT_EQ(m->As->clip, "failure");
    EXPECT_EQ(prefs.get_int("TotalPassed"), 1);
}

TEST_F(CollisionItemTest, ParkedCarFailsTheLevelAtTheFourthHit) {
    auto* m = make_level<game::ParkingManager>();
    auto* car_item = make("ParkedCar")->add_component<game::CollisionItemCar>();
    // With two hits preset, the next is the third, which a parked car lets through, and the one
    // after the cooldown is the fourth, which fails the level.
    m->CollisionCount = 2;
    car_item->on_collision_enter(car_contact());
    EXPECT_FALSE(failed_menu->active_self());
    run_seconds(3.1f);
    car_item->on_collision_enter(car_contact());
    EXPECT_TRUE(failed_menu->active_self());
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);
}

TEST_F(CollisionItemTest, ObstacleWithoutALevelManagerStaysIdle) {
    // Only the car is made, so there is a body to hit with but no manager for the obstacle to
    // find.
    make_player();
    // The capture has to be in place before the cone is made, because the message is logged during
    // its creation.
    engine::log::Capture log;
    log.silence(true);
    auto* cone = make_obstacle<game::CollisionItem2>("Cone");
    EXPECT_TRUE(log.contains("no level manager"));
    cone->on_collision_enter(car_contact());
    EXPECT_EQ(prefs.get_int("TotalCollisions"), 0);
}

}  // namespace
