/*
 * Checks how trigger volumes turn overlapping colliders into flags on a parking manager. Several
 * tests call the trigger handlers by hand with a tagged collider and read the manager's flags
 * straight after, so no physics runs there. Another sets a registered field from JSON values, as a
 * scene load would. The last builds a whole bay, lets a PhysicsWorld find the overlaps and follows
 * the flags through to the countdown. The manager is made before the volumes, because each volume
 * needs a handle to it before its handlers run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/parking/bay_sensor.h"
#include "parking_fixture.h"

namespace {

using engine::SceneObject;
using parking_test::LevelFixture;

class BaySensorTest : public LevelFixture {
protected:
    // The object gets no rigid body and no pose, since the tests pass the collider straight to a
    // handler and only its tag has to matter.
    engine::BoxCollider* tagged_collider(const std::string& name, const std::string& tag) {
        SceneObject* o = make(name);
        o->set_tag(tag);
        return o->add_component<engine::BoxCollider>();
    }
};

TEST_F(BaySensorTest, BodyVolumesKeepTheirFlagForCarAndTrailerOnly) {
    auto* m = make_level<game::ParkingManager2>();
    struct Case {
        int tNum;
        const char* tag;
        bool game::ParkingManager2::*flag;  // nullptr: no flag may change
    };
    // A volume's number picks the flag one lower, so tNum 3 sets t2. The rows with nullptr cover a
    // valid number with a foreign tag and the numbers 5 and 0, just outside the range 1 to 4.
    const Case cases[] = {
        {1, "Player", &game::ParkingManager2::t0},
        {2, "Player", &game::ParkingManager2::t1},
        {3, "Trailer", &game::ParkingManager2::t2},
        {4, "Trailer", &game::ParkingManager2::t3},
        {2, "Vehicle", nullptr},
        {5, "Player", nullptr},
        {0, "Player", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tNum) + " " + c.tag);
        // One manager serves all rows, so its flags are cleared here to keep a row from passing on
        // what an earlier one left behind.
        park(*m, false);
        auto* volume = make("Volume")->add_component<game::ParkingTrigger2>();
        volume->tNum = c.tNum;
        volume->tManager = engine::Handle<game::ParkingManager2>(m);
        auto* body = tagged_collider("Body", c.tag);
        volume->on_trigger_stay(*body);
        for (auto f : {&game::ParkingManager2::t0, &game::ParkingManager2::t1, &game::ParkingManager2::t2,
                       &game::ParkingManager2::t3}) {
            // Exactly one flag may be true, the one the row names. In a row with nullptr no member
            // pointer matches, so all four have to be false.
            EXPECT_EQ(m->*f, f == c.flag);
        }
        if (c.flag) {
            volume->on_trigger_exit(*body);
            EXPECT_FALSE(m->*c.flag);
        }
    }
}

TEST_F(BaySensorTest, FlagClearedByTheTrailerLeavingIsRestoredByTheCarStillInside) {
    auto* m = make_level<game::ParkingManager2>();
    auto* volume = make("Volume")->add_component<game::ParkingTrigger2>();
    volume->tNum = 1;
    volume->tManager = engine::Handle<game::ParkingManager2>(m);
    auto* car = tagged_collider("CarBody", "Player");
    auto* trailer = tagged_collider("TrailerBody", "Trailer");
    volume->on_trigger_stay(*car);
    // The car and the trailer share one flag per volume, so the trailer's exit clears what the car
    // had set. The flag recovers because the stay handler sets it again on its next call, not just
    // on entry.
    volume->on_trigger_exit(*trailer);
    EXPECT_FALSE(m->t0);
    volume->on_trigger_stay(*car);
    EXPECT_TRUE(m->t0);
}

TEST_F(BaySensorTest, EndVolumesAcceptOnlyTheirOwnMarker) {
    auto* m = make_level<game::ParkingManager2>();
    auto* front = make("FrontVolume")->add_component<game::TriggerFrontBack2>();
    front->manager = engine::Handle<game::ParkingManager2>(m);
    auto* back = make("BackVolume")->add_component<game::TriggerFrontBack2>();
    back->manager = engine::Handle<game::ParkingManager2>(m);
    // Only the back volume sets its type. The front one relies on the default, which has to be the
    // front end for the expectations below to hold.
    back->triggerType = game::TriggerType2::Back;
    auto* front_marker = tagged_collider("FrontMarker", "Front");
    auto* back_marker = tagged_collider("BackMarker", "Back");

    // The crossed markers go first, while both flags are still false, so a marker accepted by the
    // wrong volume would show at once.
    back->on_trigger_enter(*front_marker);
    front->on_trigger_enter(*back_marker);
    EXPECT_FALSE(m->tFront);
    EXPECT_FALSE(m->tBack);
    front->on_trigger_enter(*front_marker);
    back->on_trigger_enter(*back_marker);
    EXPECT_TRUE(m->tFront);
    EXPECT_TRUE(m->tBack);
    // Leaving one end clears that end's flag alone; the other end stays covered.
    front->on_trigger_exit(*front_marker);
    EXPECT_FALSE(m->tFront);
    EXPECT_TRUE(m->tBack);
}

TEST_F(BaySensorTest, SceneFilesNameTheEndWatchedOrFailToLoad) {
    const engine::TypeInfo* info = engine::TypeRegistry::global().find("TriggerFrontBackZaman");
    ASSERT_NE(info, nullptr);
    const engine::FieldInfo* field = info->find_field("triggerType");
    ASSERT_NE(field, nullptr);
    auto* ends = make("Ends")->add_component<game::TriggerFrontBackZaman>();
    // An enum field refers to no scene object, so the resolver that the setter asks for can answer
    // null to every lookup.
    struct NoRefs : engine::RefResolver {
        SceneObject* resolve(std::string_view) override { return nullptr; }
    } refs;
    std::string err;
    // The setter takes a name or a number: "Back" gives Back and 0 gives Front. The number 2
    // matches no end, so it is refused, and the error text has to mention Front to show what a
    // scene file may write.
    EXPECT_TRUE(field->set(*ends, nlohmann::json("Back"), refs, err));
    EXPECT_EQ(ends->triggerType, game::TriggerTypeZaman::Back);
    EXPECT_TRUE(field->set(*ends, nlohmann::json(0), refs, err));
    EXPECT_EQ(ends->triggerType, game::TriggerTypeZaman::Front);
    EXPECT_FALSE(field->set(*ends, nlohmann::json(2), refs, err));
    EXPECT_NE(err.find("Front"), std::string::npos);
    EXPECT_NE(engine::TypeRegistry::global().find("ParkingTriggerBaslangic")->find_field("tManager"), nullptr);
}

// A bay of six real trigger volumes and a car body whose "Front" and "Back" markers are child
// colliders of the body.
SceneObject* trigger_volume(LevelFixture& level, const char* name, glm::vec3 at, glm::vec3 size) {
    SceneObject* o = level.make(name);
    o->transform().set_position(at);
    auto* box = o->add_component<engine::BoxCollider>();
    box->size = size;
    // A trigger box reports overlaps without pushing back, so the car can stand inside it.
    box->set_trigger(true);
    return o;
}

void build_bay(LevelFixture& level, game::ParkingManager2* m) {
    const engine::Handle<game::ParkingManager2> manager(m);
    // The 0.4 m cubes reach out to x 0.8 and z 1.4, within the car body's half size of 0.9 by 2.0,
    // so the body overlaps all four. The layout is the same after a half turn, which is why a
    // reversed car covers them too.
    const glm::vec3 corners[] = {{-0.6f, 0.5f, 1.2f}, {0.6f, 0.5f, 1.2f}, {-0.6f, 0.5f, -1.2f}, {0.6f, 0.5f, -1.2f}};
    for (int i = 0; i < 4; ++i) {
        auto* v =
            trigger_volume(level, "BodyVolume", corners[i], glm::vec3(0.4f))->add_component<game::ParkingTrigger2>();
        v->tNum = i + 1;
        v->tManager = manager;
    }
    auto* front = trigger_volume(level, "FrontVolume", {0.0f, 0.5f, 1.9f}, glm::vec3(0.6f))
                      ->add_component<game::TriggerFrontBack2>();
    front->manager = manager;
    auto* back = trigger_volume(level, "BackVolume", {0.0f, 0.5f, -1.9f}, glm::vec3(0.6f))
                     ->add_component<game::TriggerFrontBack2>();
    back->manager = manager;
    back->triggerType = game::TriggerType2::Back;
}

// The car's centre on the bay's centre, facing +Z (forwards) or -Z (backwards).
void place_car(LevelFixture& level, bool backwards) {
    SceneObject* car = level.eng.find("Car");
    car->transform().set_position({0.0f, 0.5f, 0.0f});
    car->transform().set_euler_angles({0.0f, backwards ? 180.0f : 0.0f, 0.0f});
    // There is no floor in this level, so the body must not fall out of the volumes while frames
    // run.
    level.player_body->useGravity = false;
    car->add_component<engine::BoxCollider>()->size = {1.8f, 1.0f, 4.0f};
    // The markers are children of the car and turn with it. Forwards, the Front marker lies at z
    // 1.9, inside the front volume, which spans 1.6 to 2.2. After a half turn it lies at z -1.9 in
    // the back volume, which accepts only Back.
    for (auto [name, z] : {std::pair{"Front", 1.9f}, std::pair{"Back", -1.9f}}) {
        SceneObject* marker = level.make(name, car);
        marker->set_tag(name);
        marker->transform().set_local_position({0.0f, 0.0f, z});
        marker->add_component<engine::BoxCollider>()->size = {0.3f, 0.3f, 0.2f};
    }
}

TEST(BayWithPhysicsTest, OnlyACarFacingTheRightWayStartsTheCountdown) {
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        // Each direction gets its own level and store, so flags and a running countdown do not
        // carry over.
        parking_test::SpareLevel level;
        engine::PhysicsWorld world;
        world.gravity = {0.0f, 0.0f, 0.0f};
        level.eng.add_module(&world);
        auto* m = level.make_level<game::ParkingManager2>();
        build_bay(level, m);
        place_car(level, backwards);

        // This is 25 frames: enough for the overlaps to be reported, and short enough that a
        // countdown just started is still pending.
        level.run_seconds(0.5f);
        EXPECT_TRUE(m->t0 && m->t1 && m->t2 && m->t3) << "the body covers all four volumes either way";
        // The body flags are true in both directions, so these two end flags alone decide whether
        // the countdown starts.
        EXPECT_EQ(m->tFront, !backwards);
        EXPECT_EQ(m->tBack, !backwards);
        EXPECT_EQ(level.countdown_panel->active_self(), !backwards);
        EXPECT_EQ(m->finish_pending(), !backwards);
        // The world is declared after the level and destroyed before it, so it has to leave the
        // engine first or the engine would outlive a module it still refers to.
        level.eng.remove_module(&world);
    }
}

}  // namespace
