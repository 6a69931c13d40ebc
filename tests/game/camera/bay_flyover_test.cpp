/*
 * Plays the level's opening camera shot in a real engine fed with scripted input. The fixture
 * builds a small level, and each test sets keys or object names, runs frames and then reads
 * whether the shot object is still active, where it stands and whether the bay falls inside its
 * picture. The first frame matters, since the shot has found its bay only after one has run. Times
 * come from the component's own hold and glide, so retuning those does not break the timing here.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/kit/camera_manager.h"
#include "engine/render/camera.h"
#include "game/camera/bay_flyover.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

// A level in small: the car at the origin facing +z, its chase camera behind it, the bay 20 m
// behind the car, and the opening shot.
class BayFlyoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&input);
        level = eng.create_object("Level");
        bay = eng.create_object("Bay", level);
        bay->transform().set_position({0.0f, 0.0f, -20.0f});
        car = eng.create_object("Car");
        car->set_tag("Player");
        chase = eng.create_object("Chase");
        chase->add_component<engine::Camera>();
        chase->transform().set_position({0.0f, 3.0f, -6.0f});
        auto* cams = car->add_component<engine::kit::CameraManager>();
        cams->cameras.push_back(engine::ObjectRef(chase));
        shot = eng.create_object("Flyover", level);
        shot->add_component<engine::Camera>()->depth = 10.0f;
        flyover = shot->add_component<game::BayFlyover>();
    }
    // The small slack keeps rounding in the running sum from adding a frame: 0.2 s gives ten steps
    // of 0.02, with t then near 0.2 and past 0.1999.
    void run_seconds(float s) {
        for (float t = 0.0f; t < s - 1e-4f; t += 0.02f) eng.run_frame();
    }
    // The bay's middle as the shot's camera sees it: inside the picture and in front.
    bool bay_in_view() const {
        // A point behind the camera can still project to x and y within the target, so the test on
        // z is what rejects it.
        const auto* cam = shot->get_component<engine::Camera>();
        const glm::vec3 p = cam->world_to_screen_point(bay->transform().position());
        const glm::ivec2 size = cam->target_size();
        return p.z > 0.0f && p.x > 0.0f && p.y > 0.0f && p.x < size.x && p.y < size.y;
    }

    engine::ScriptedInput input;
    // Declared after input, so it is destroyed first: the engine was handed a pointer to input and
    // must not outlive it.
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    SceneObject* level = nullptr;
    SceneObject* bay = nullptr;
    SceneObject* car = nullptr;
    SceneObject* chase = nullptr;
    SceneObject* shot = nullptr;
    game::BayFlyover* flyover = nullptr;
};

TEST_F(BayFlyoverTest, OpensOverTheBayBesideItThenHandsOverToTheCarsCamera) {
    eng.run_frame();
    EXPECT_EQ(flyover->bay.get(), bay) << "the bay beside the shot, unnamed";
    EXPECT_TRUE(shot->active_self());
    EXPECT_TRUE(bay_in_view());
    // Above the bay, on the car's side of it.
    EXPECT_GT(shot->transform().position().y, 5.0f);
    EXPECT_GT(shot->transform().position().z, -20.0f);
    // Stops just short of the end of the hold; the next run covers the missing 0.1 s and half the
    // glide.
    run_seconds(flyover->hold - 0.1f);
    EXPECT_TRUE(bay_in_view()) << "it holds over the bay";
    run_seconds(0.1f + flyover->glide * 0.5f);
    ASSERT_TRUE(shot->active_self());
    const float halfway = glm::distance(shot->transform().position(), chase->transform().position());
    EXPECT_GT(halfway, 0.5f);
    // The reference point is sqrt(64 + 25), about 9.4 m, from the chase camera at (0, 3, -6), so
    // midway the shot must be nearer than that but not yet there.
    EXPECT_LT(halfway, glm::distance(glm::vec3(0.0f, 11.0f, -11.0f), chase->transform().position()));
    run_seconds(flyover->glide * 0.5f + 0.1f);
    EXPECT_FALSE(shot->active_self()) << "the car's camera shows after the glide";
}

TEST_F(BayFlyoverTest, AnyKeyClickTouchOrPadButtonEndsItAtOnce) {
    struct Case {
        const char* what;
        void (*act)(engine::ScriptedInput&);
    };
    const Case cases[] = {
        {"throttle key", [](engine::ScriptedInput& in) { in.tap(engine::Key::W); }},
        {"escape", [](engine::ScriptedInput& in) { in.tap(engine::Key::Escape); }},
        {"click", [](engine::ScriptedInput& in) { in.set_mouse_button(0, true); }},
        {"touch", [](engine::ScriptedInput& in) { in.set_touches({engine::Touch{}}); }},
        {"pad button", [](engine::ScriptedInput& in) { in.set_pad_button(engine::PadButton::A, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left the shot inactive, so it is switched on and its clock set back to
        // the start.
        shot->set_active(true);
        flyover->elapsed = 0.0f;
        eng.run_frame();
        run_seconds(0.2f);
        ASSERT_TRUE(shot->active_self());
        c.act(input);
        eng.run_frame();
        EXPECT_FALSE(shot->active_self());
        // Whatever is still held would end the next case's shot before its own input arrives, so
        // all of it is released and a frame run.
        input.set_mouse_button(0, false);
        input.set_touches({});
        input.set_pad_button(engine::PadButton::A, false);
        eng.run_frame();
    }
}

TEST_F(BayFlyoverTest, WithoutABayOrACarTheShotNeverShows) {
    bay->set_name("Elsewhere");
    eng.run_frame();
    EXPECT_FALSE(shot->active_self());
}

}  // namespace
