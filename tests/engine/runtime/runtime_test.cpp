#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_source.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace {

std::unique_ptr<engine::Runtime> headless_run() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::RuntimeOptions o;
    o.engine = {.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = 0.02f};
    o.input_module = std::make_unique<engine::ScriptedInput>();
    engine::RuntimeError error;
    auto run = engine::Runtime::create(std::move(o), error);
    EXPECT_TRUE(run) << error.message;
    return run;
}

TEST(Runtime, ComponentsReachTheRunsOwnModules) {
    auto run = headless_run();
    ASSERT_TRUE(run);
    engine::Engine& eng = run->engine();
    engine::Component* c = eng.create_object("Probe")->add_component<engine::AudioSource>();
    EXPECT_EQ(&c->engine().input(), &run->input());
    EXPECT_EQ(c->engine().physics(), &run->physics());
    EXPECT_EQ(c->engine().renderer(), &run->renderer());
    EXPECT_EQ(c->engine().ui(), &run->ui());
    EXPECT_EQ(&c->engine().audio(), &run->audio());
    EXPECT_EQ(&c->engine().prefs(), &run->prefs());
    EXPECT_EQ(&c->engine().localization(), &run->localization());
    EXPECT_EQ(&c->engine().scenes(), &run->scenes());
}

// The scene goes down with its callbacks while every module it talks to is alive: a playing
// sound stops through the audio module and a body leaves the physics world (under the
// sanitizers, the wrong order is a use after destruction here).
TEST(Runtime, TearsTheSceneDownBeforeItsModules) {
    auto run = headless_run();
    ASSERT_TRUE(run);
    engine::SceneObject* o = run->engine().create_object("Crate");
    o->add_component<engine::Rigidbody>();
    o->add_component<engine::BoxCollider>();
    auto* sound = o->add_component<engine::AudioSource>();
    sound->clip = "alarm";
    sound->loop = true;
    run->run_frame();
    sound->play();
    run->run_frame();
    EXPECT_TRUE(sound->is_playing());
    run.reset();
}

// A module that dies before its engine takes itself out of the engine's services: the engine
// falls back to its stand-ins instead of a dangling module.
TEST(Runtime, AModuleThatDiesFirstLeavesItsServiceSlot) {
    engine::Engine eng(engine::EngineOptions{.fixed_dt = 0.02f});
    {
        engine::ScriptedInput input;
        engine::AudioSystem audio;
        eng.add_module(&input);
        eng.add_module(&audio);
        EXPECT_EQ(&eng.input(), &input);
        EXPECT_EQ(&eng.audio(), &audio);
    }
    EXPECT_FALSE(eng.input().key(engine::Key::W));
    eng.audio().set_paused(false);
    eng.run_frame();
}

}  // namespace
