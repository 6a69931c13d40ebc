// A parking level built in code: a level manager of one pack on an object tagged "Manager",
// with its menus, labels, star pictures, bay marking, on-screen controls and a player car.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/parking/parking_manager.h"

namespace parking_test {

using engine::SceneObject;

// Seconds of game time per frame: the engine takes it as its fixed step and run_seconds divides by
// it, so one second is 50 frames.
inline constexpr float kFrame = 0.02f;

// Owns the store and the engine, and keeps plain pointers to the scene pieces, which stay null
// until make_level runs. A second make_level on the same fixture would redirect them, so a test
// that needs two levels uses a SpareLevel.
class LevelFixture : public ::testing::Test {
public:
    void SetUp() override {
        game::register_game_types();
        // A test can call set_prefs again before make_level to put a file-backed store in this
        // one's place.
        eng.set_prefs(&prefs);
    }

    SceneObject* make(const std::string& name, SceneObject* parent = nullptr) {
        return eng.create_object(name, parent);
    }
    // The state is fixed at creation so that a later active_self check shows whether the manager
    // opened or closed the menu.
    SceneObject* make_menu(const std::string& name, bool shown) {
        SceneObject* o = make(name);
        o->set_active(shown);
        return o;
    }
    engine::Text* make_label(const std::string& name) { return make(name)->add_component<engine::Text>(); }

    SceneObject* make_player() {
        SceneObject* car = make("Car");
        car->set_tag("Player");
        player_body = car->add_component<engine::Rigidbody>();
        return car;
    }

    // Builds the manager hidden, wires every reference, then shows it so that its creation
    // sequence sees the scene's values (as a scene load would).
    template <class M>
    M* make_level(bool time_limit = false, float minutes = 0.0f, float seconds = 59.0f) {
        // Tagged before the manager is shown, for packs that find their controls by tag. The
        // canvas is kept apart because some packs disable it and others hide the whole object.
        controls = make("Controls");
        controls->set_tag("Neon");
        controls_canvas = controls->add_component<engine::Canvas>();
        make_player();
        SceneObject* holder = make("Manager");
        holder->set_tag("Manager");
        holder->set_active(false);
        M* m = holder->add_component<M>();
        finish_menu = make_menu("FinishMenu", false);
        failed_menu = make_menu("FailedMenu", false);
        countdown_panel = make_menu("TimerCountMen", false);
        clock_panel = make_menu("TimeDownMenu", true);
        star1 = make_menu("star1", false);
        star2 = make_menu("star2", false);
        star3 = make_menu("star3", false);
        countdown = make_label("CountDown");
        collisions_text = make_label("Collisions");
        reward_text = make_label("Reward");
        best_text = make_label("Best");
        current_text = make_label("Current");
        clock_text = make_label("Clock");
        failed_reason = make_label("Reason");
        park_hint = make_menu("ParkHint", false);
        SceneObject* bay = make("Bay");
        marking = bay->add_component<engine::MeshRenderer>();
        alarm = make("Alarm")->add_component<engine::AudioSource>();
        alarm->clip = "alarm";

        m->FinishMenu = engine::ObjectRef(finish_menu);
        m->FailedMenu = engine::ObjectRef(failed_menu);
        m->TimerCountMen = engine::ObjectRef(countdown_panel);
        m->TimeDownMenu = engine::ObjectRef(clock_panel);
        m->Controller = engine::ObjectRef(controls);  // what the unsuffixed pack's scenes set
        m->star1 = engine::ObjectRef(star1);
        m->star2 = engine::ObjectRef(star2);
        m->star3 = engine::ObjectRef(star3);
        m->CountDownText = engine::Handle<engine::Text>(countdown);
        m->CollistionCountText = engine::Handle<engine::Text>(collisions_text);
        m->FinishScoreText = engine::Handle<engine::Text>(reward_text);
        m->bestTime = engine::Handle<engine::Text>(best_text);
        m->currentTime = engine::Handle<engine::Text>(current_text);
        m->_text = engine::Handle<engine::Text>(clock_text);
        m->FailedReason = engine::Handle<engine::Text>(failed_reason);
        m->ParkHint = engine::ObjectRef(park_hint);
        m->ParkRenderer = engine::Handle<engine::MeshRenderer>(marking);
        m->AlarmSound = engine::Handle<engine::AudioSource>(alarm);
        // With the defaults the level is untimed and its clock rests at 0:59, the reading that a
        // finish then stores as best time.
        m->timeLimit = time_limit;
        m->minutes = minutes;
        m->seconds = seconds;
        holder->set_active(true);
        return m;
    }

    template <class M>
    static void park(M& m, bool parked) {
        // Sets the four body flags and the front and back flags together, in place of a car
        // driving into the bay; clearing one afterwards puts the car partly out. Static, so that
        // templates outside the fixture can call it.
        m.t0 = m.t1 = m.t2 = m.t3 = m.tFront = m.tBack = parked;
    }

    void run_seconds(float s) {
        // Rounded to the nearest frame, since the float quotient can fall just short of a whole
        // number: 4.1 s must give 205 frames, not 204.
        const long frames = std::lround(s / kFrame);
        for (long i = 0; i < frames; ++i) eng.run_frame();
    }

    // Declared before eng, which is given a pointer to it: members are destroyed in reverse order,
    // so the store outlives the engine.
    engine::PrefStore prefs{":memory:"};
    engine::Engine eng{engine::EngineOptions{.fixed_dt = kFrame}};

    SceneObject* controls = nullptr;
    engine::Canvas* controls_canvas = nullptr;
    engine::Rigidbody* player_body = nullptr;
    SceneObject* finish_menu = nullptr;
    SceneObject* failed_menu = nullptr;
    SceneObject* countdown_panel = nullptr;
    SceneObject* clock_panel = nullptr;
    SceneObject* star1 = nullptr;
    SceneObject* star2 = nullptr;
    SceneObject* star3 = nullptr;
    engine::Text* countdown = nullptr;
    engine::Text* collisions_text = nullptr;
    engine::Text* reward_text = nullptr;
    engine::Text* best_text = nullptr;
    engine::Text* current_text = nullptr;
    engine::Text* clock_text = nullptr;
    engine::Text* failed_reason = nullptr;
    SceneObject* park_hint = nullptr;
    engine::MeshRenderer* marking = nullptr;
    engine::AudioSource* alarm = nullptr;
};

// A second, independent level inside one test (a row of a table of cases).
struct SpareLevel : LevelFixture {
    // gtest calls SetUp just on the test objects it runs itself, so a level made as a local
    // variable does it here.
    SpareLevel() { SetUp(); }
    // testing::Test leaves this pure virtual; without the override the struct could not be
    // instantiated.
    void TestBody() override {}
};

}  // namespace parking_test
