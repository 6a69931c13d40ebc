#include "game/vehicle/skid_marks.h"

#include <gtest/gtest.h>

#include "../../engine/kit/test_car.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

// The test car with skid marks on its rear-left wheel, using the game's own trail template
// (marks stay 4 s, then fade for 2 s).
class SkidTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&world);
        ground = parkade_test::build_ground(eng);
        car = parkade_test::build_test_car(eng);
        wheel = car.wheels[2];
        sound = car.root->add_component<engine::AudioSource>();
        sound->clip = "skid";
        sound->loop = true;
        marks = wheel->object().add_component<game::SkidMarks>();
        marks->CorrespondingCollider = engine::Handle<engine::WheelCollider>(wheel);
        marks->skidMarkPrefab = "SkidMark";
        marks->skidSound = engine::Handle<engine::AudioSource>(sound);
        run(25);  // settle on the springs
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.run_frame();
    }
    std::vector<SceneObject*> trails() {
        std::vector<SceneObject*> out;
        eng.scene().for_each_object([&](SceneObject& o) {
            if (o.name() == "skid" && !o.pending_destroy()) out.push_back(&o);
        });
        return out;
    }
    // Throws the car sideways, the way a handbrake turn lets the rear go.
    void slide(float speed = 8.0f) { car.body->set_velocity({speed, 0, 0}); }

    SceneObject* ground = nullptr;
    engine::Engine eng{engine::EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    parkade_test::TestCar car;
    engine::WheelCollider* wheel = nullptr;
    engine::AudioSource* sound = nullptr;
    game::SkidMarks* marks = nullptr;
};

TEST_F(SkidTest, RollingStraightLaysNothing) {
    for (int i = 0; i < 150; ++i) {
        car.controller->move(0.5f, 0.0f, false);
        eng.run_frame();
    }
    EXPECT_TRUE(trails().empty());
    EXPECT_FALSE(sound->is_playing());
}

TEST_F(SkidTest, ASlideLaysOneTrailWithSoundThatOutlivesItByPersistPlusFade) {
    slide();
    run(3);
    ASSERT_EQ(trails().size(), 1u);
    EXPECT_TRUE(marks->skiding);
    EXPECT_TRUE(sound->is_playing());
    SceneObject* trail = trails()[0];
    engine::ObjectRef trail_ref(trail);
    EXPECT_EQ(trail->parent(), nullptr) << "left on the ground, not carried by the wheel";

    int frames = 0;
    while (marks->skiding && frames < 300) {
        eng.run_frame();
        ++frames;
    }
    ASSERT_FALSE(marks->skiding) << "the car never stopped sliding";
    EXPECT_FALSE(sound->is_playing());
    EXPECT_EQ(trails().size(), 1u) << "one trail per skid";
    auto* ribbon = trail->get_component_in_children<engine::MeshRenderer>();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_NE(ribbon->custom_mesh(), nullptr);
    EXPECT_GE(ribbon->custom_mesh()->indices.size(), 6u) << "a visible ribbon on the ground";
    const float start_alpha = ribbon->material().color.a;

    // Detached in the first frames of the slide: gone within 1 s check + 4 s + 2 s of that
    // (hidden, kept for the wheel's next skid).
    run(5 * 50);
    ASSERT_TRUE(trail_ref);
    EXPECT_LT(ribbon->material().color.a, start_alpha) << "fading";
    EXPECT_TRUE(trail->active_in_hierarchy());
    run(3 * 50);
    EXPECT_TRUE(!trail_ref || !trail->active_in_hierarchy()) << "no longer on the ground";
}

// Starting a skid used to build the trail template (a walk over its JSON and a dozen
// allocations) every time. A wheel builds its set of trails once and lays a faded one again:
// the same object, shown, at full colour, with a fresh ribbon along the new slide.
TEST_F(SkidTest, ANewSkidLaysAFadedTrailAgainInsteadOfBuildingAnother) {
    slide();
    run(3);
    ASSERT_EQ(trails().size(), 1u);
    SceneObject* first = trails()[0];
    auto* ribbon = first->get_component_in_children<engine::MeshRenderer>();
    const engine::Color built = ribbon->material().color;
    run(9 * 50);  // stops sliding, persists, fades out
    ASSERT_FALSE(first->active_in_hierarchy());
    for (std::size_t i = 1; i < game::SkidMarks::kTrailsPerWheel; ++i) {  // the wheel's other slots
        slide(10.0f);
        marks->skiding = false;
        eng.run_frame();
    }
    run(10);
    marks->skiding = false;
    slide();  // the slot of the first trail again
    run(3);
    EXPECT_EQ(trails().size(), game::SkidMarks::kTrailsPerWheel) << "no ninth trail built";
    EXPECT_EQ(marks->skid.get(), first);
    EXPECT_TRUE(first->active_in_hierarchy());
    EXPECT_EQ(ribbon->material().color.a, built.a);
    const glm::vec3 wheel_at = wheel->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(first->transform().position().x, first->transform().position().z),
                            glm::vec2(wheel_at.x, wheel_at.z)),
              1.0f)
        << "laid where the wheel slides now";
    run(40);
    auto* trail = first->get_component<game::SkidTrail>();
    EXPECT_GE(trail->point_count(), 2u) << "a fresh ribbon";
    EXPECT_LT(trail->point_count(), 40u) << "not the old slide's points";
}

TEST_F(SkidTest, EveryWheelKeepsAtMostEightTrailsAlive) {
    for (int i = 0; i < 40; ++i) {
        slide(10.0f);
        marks->skiding = false;  // every frame a fresh skid
        eng.run_frame();
    }
    EXPECT_EQ(trails().size(), game::SkidMarks::kTrailsPerWheel);
}

TEST_F(SkidTest, AWheelDestroyedMidSlideLeavesItsTrailToFadeAsUsual) {
    slide();
    run(5);
    ASSERT_EQ(trails().size(), 1u);
    engine::ObjectRef trail(trails()[0]);
    wheel->object().destroy();
    run(50);
    EXPECT_TRUE(trail) << "the mark stays on the ground";
    run(8 * 50);
    EXPECT_FALSE(trail);
}

TEST_F(SkidTest, BetweenTheTwoThresholdsTheSkidStateHolds) {
    slide();
    run(2);
    ASSERT_TRUE(marks->skiding);
    marks->onSlip = 1000.0f;  // the slide is now below the start threshold but above the end one
    run(3);
    EXPECT_TRUE(marks->skiding);
    EXPECT_TRUE(sound->is_playing());
    marks->offSlip = 999.0f;  // and now at or below the end threshold
    eng.run_frame();
    EXPECT_FALSE(marks->skiding);
    EXPECT_FALSE(sound->is_playing());
    EXPECT_EQ(trails().size(), 1u);
}

TEST_F(SkidTest, ARoadEffectFromAnEarlierSkidKeepsFollowingTheWheelOffTheRoad) {
    marks->roadFX = "SkidMark";  // any template stands in for the dust
    ground->set_tag("Road");
    slide();
    run(3);
    engine::ObjectRef first_fx = marks->road;
    ASSERT_TRUE(first_fx) << "a skid that begins on a road raises its effect";
    for (int i = 0; i < 300 && marks->skiding; ++i) eng.run_frame();
    ASSERT_FALSE(marks->skiding);

    ground->set_tag("Untagged");
    slide(-8.0f);
    run(3);
    ASSERT_TRUE(marks->skiding);
    EXPECT_EQ(marks->road, first_fx) << "no new effect off the road";
    EXPECT_LT(glm::distance(first_fx->transform().position(), marks->skid->transform().position()), 1e-4f)
        << "the earlier effect is carried along with the new trail";
}

}  // namespace
