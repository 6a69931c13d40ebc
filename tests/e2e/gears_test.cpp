// Finding reverse: the R toggle (the default) with its hint for a player who holds S at a
// standstill, automatic gears, and the gear button that reads like the top bar whatever
// changed the gear.
#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/input/input_frame.h"
#include "engine/input/keys.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/vehicle/input_system.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::Key;

// Level 0 of the first pack with the gears chosen, driven a few frames at a time.
class Gears : public ::testing::Test {
protected:
    // Writes the gears, controls and level into the store before the game opens it, then looks up
    // the car and its input. A test may call this again: the new run replaces the old one and both
    // pointers are looked up afresh. A failed ASSERT in here returns from this helper only, so the
    // test body still goes on.
    void start(game::GearChoice gears, int level = 0, game::ControlFamily family = game::ControlFamily::Automatic,
               int settle = 20) {
        // The name carries all three choices, so cases started one after another in a test do not
        // share a store.
        path = e2e::temp_prefs("gears_" + std::to_string(static_cast<int>(gears)) + "_" + std::to_string(level) + "_" +
                               std::to_string(static_cast<int>(family)));
        e2e::first_start(path);
        {
            // The inner scope closes this store before the GameRun below opens the same path.
            engine::PrefStore store(path);
            store.set_int(game::kGearsKey, static_cast<int>(gears));
            store.set_int(game::kControlsKey, static_cast<int>(family));
            store.set_int("tepubaslangic", level);
            store.set_int("Levelbaslangic", level + 1);
        }
        run = std::make_unique<GameRun>(path);
        run->input.quit_at_end = false;
        ASSERT_TRUE(run->start("Baslangic"));
        hold({}, settle);
        car = run->engine->find_with_tag("Player");
        ASSERT_NE(car, nullptr);
        input = car->get_component<game::InputSystem>();
        ASSERT_NE(input, nullptr);
    }
    // Holds `keys` for `frames` frames of 0.02 s.
    void hold(const std::vector<Key>& keys, int frames) {
        // Presses and releases are worked out against `held`, the keys the last call left down,
        // and go on the first frame alone. With W held before and S now, frame 0 has S in
        // keys_down and W in keys_up, and later frames have just S in keys. Holding the same key
        // in two calls is therefore one long press, and a call with no keys lets go. `frames` must
        // be at least 1, or the change is noted in `held` but not sent.
        engine::KeySet now;
        for (Key k : keys) now.set(static_cast<size_t>(k));
        std::vector<engine::InputFrame> out(static_cast<size_t>(frames));
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].dt = 0.02f;
            out[i].keys = now;
            if (i == 0) {
                out[i].keys_down = now & ~held;
                out[i].keys_up = held & ~now;
            }
        }
        held = now;
        run->input.set_frames(std::move(out));
        run->run(frames);
    }
    // The on-screen gas (or back) pedal held down for 0.8 s, then let go.
    void hold_pedal(bool gas) {
        if (gas) {
            input->Throttle();
        } else {
            input->Geri();
        }
        // No keys are down, so the pedal alone drives the car. Both pedals are let go by the same
        // call below.
        hold({}, 40);
        input->ThrottleRelease();
    }
    float z() const { return car->transform().position().z; }
    std::string top_bar() const {
        return car->find_child("Neon/GearIndicator/Text")->get_component<engine::Text>()->text;
    }
    // The letter on the gear button as drawn: the label of its one shown marker.
    std::string gear_button() const {
        // Each active marker adds its label, so two shown at once read as two letters and none as
        // an empty string; either fails a comparison with "D" or "R".
        std::string shown;
        for (const auto& marker : car->find_child("Neon/Gear")->children()) {
            if (!marker->active_self()) continue;
            shown += marker->find_child("Label")->get_component<engine::Text>()->text;
        }
        return shown;
    }
    engine::SceneObject* hint() const { return car->find_child("Neon/ReverseHint"); }
    engine::SceneObject* how_to() const { return car->find_child("Neon/ReverseHowTo"); }

    std::string path;
    std::unique_ptr<GameRun> run;
    engine::SceneObject* car = nullptr;
    game::InputSystem* input = nullptr;
    engine::KeySet held;
};

TEST_F(Gears, WithTheRToggleSHeldAtAStandstillOnlyBrakesAndShowsHowToReverse) {
    start(game::GearChoice::RToggle);
    const float at = z();
    hold({Key::S}, 40);
    EXPECT_FALSE(hint()->active_self()) << "not before a second";
    // S is still down from the hold above, so this continues the same press: 60 frames, 1.2 s in
    // all.
    hold({Key::S}, 20);
    EXPECT_TRUE(hint()->active_self());
    EXPECT_EQ(hint()->get_component<engine::Text>()->text, game::kReverseHint);
    EXPECT_NEAR(z(), at, 0.05f) << "S never reverses with the R toggle";
    EXPECT_FALSE(input->reversing);
    hold({}, 10);
    // One frame with R and then frames without keys make a single press.
    hold({Key::R}, 1);
    hold({}, 5);
    EXPECT_FALSE(hint()->active_self()) << "reverse chosen: the hint has done its work";
    hold({Key::W}, 40);
    EXPECT_LT(z(), at - 0.5f) << "W backs up in reverse";
}

TEST_F(Gears, AutomaticGearsBrakeThenReverseOnSAndGoForwardAgainOnW) {
    start(game::GearChoice::Automatic);
    const float at = z();
    hold({Key::W}, 40);
    const float ahead = z();
    EXPECT_GT(ahead, at + 1.0f);
    hold({Key::S}, 100);  // brakes, stands a moment, then reverses
    EXPECT_TRUE(input->reversing);
    EXPECT_LT(z(), ahead - 0.5f) << "S held at a standstill backs up";
    EXPECT_EQ(top_bar(), "R");
    EXPECT_FALSE(hint()->active_self()) << "automatic gears need no hint";
    const float back = z();
    hold({Key::S}, 30);
    EXPECT_LT(z(), back - 0.3f) << "still backing up";
    hold({Key::W}, 100);  // brakes the backward roll, stands a moment, then drives forwards
    EXPECT_FALSE(input->reversing);
    EXPECT_EQ(top_bar(), "D");
    // Measured only now, because the car was still rolling backwards at the start of the last
    // hold.
    const float turned = z();
    hold({Key::W}, 30);
    EXPECT_GT(z(), turned + 0.3f) << "W held at a standstill in reverse drives forwards";
}

TEST_F(Gears, ALevelThatNeedsReverseSaysHowOnItsFirstFrameForTheGearsAndControlsInUse) {
    struct Case {
        game::GearChoice gears;
        game::ControlFamily family;
        const char* text;
    };
    const Case cases[] = {
        {game::GearChoice::RToggle, game::ControlFamily::Automatic,
         "To reverse: press R (or the gear button), then hold W"},
        {game::GearChoice::RToggle, game::ControlFamily::OnScreen, "To reverse: tap the gear button, then hold GAS"},
        {game::GearChoice::Automatic, game::ControlFamily::Keyboard,
         "To reverse: hold S (or the back pedal) at a standstill"},
        {game::GearChoice::Automatic, game::ControlFamily::OnScreen, "To reverse: hold the back pedal at a standstill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One settling frame instead of 20, since the text must be there at once.
        start(c.gears, 1, c.family, 1);  // level 1 backs into its bay
        ASSERT_TRUE(how_to()->active_self()) << "shown on the first frame";
        EXPECT_EQ(how_to()->get_component<engine::Text>()->text, c.text);
    }
    // Once the gear has changed the player knows how; a level that never reverses says nothing.
    hold_pedal(false);  // the back pedal, held at a standstill
    // The run still alive is the loop's last case, automatic gears with on-screen controls, so the
    // back pedal alone selects reverse.
    EXPECT_TRUE(input->reversing);
    EXPECT_FALSE(how_to()->active_self());
    start(game::GearChoice::RToggle, 0, game::ControlFamily::Automatic, 1);
    EXPECT_FALSE(how_to()->active_self());
}

TEST_F(Gears, TheGearButtonReadsLikeTheTopBarAfterEveryWayOfChangingGear) {
    start(game::GearChoice::Automatic);
    // Stops at the first shown marker: the click changes the gear, and going on could reach the
    // marker of the new gear and change it back.
    const auto click_gear_button = [this] {
        for (const auto& marker : car->find_child("Neon/Gear")->children()) {
            if (marker->active_self()) {
                marker->get_component<engine::Button>()->click();
                return;
            }
        }
    };
    struct Step {
        const char* way;
        std::function<void()> change;
        const char* gear;
    };
    // The order matters: each step starts from the gear the one before it left, beginning with the
    // D checked below.
    const Step steps[] = {
        {"the R key", [this] { hold({Key::R}, 1); }, "R"},
        {"the R key again", [this] { hold({Key::R}, 1); }, "D"},
        {"the gear button", click_gear_button, "R"},
        {"the gear button again", click_gear_button, "D"},
        {"S held at a standstill", [this] { hold({Key::S}, 40); }, "R"},
        {"W held at a standstill", [this] { hold({Key::W}, 40); }, "D"},
        {"the back pedal held", [this] { hold_pedal(false); }, "R"},
        {"the gas pedal held", [this] { hold_pedal(true); }, "D"},
    };
    EXPECT_EQ(gear_button(), "D");
    EXPECT_EQ(top_bar(), "D");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.way);
        step.change();
        // This also lets go of the key, so the second R step counts as a new press. The S and W
        // steps need the standstill to change gear.
        hold({}, 60);  // and stand again
        EXPECT_EQ(top_bar(), step.gear);
        EXPECT_EQ(gear_button(), step.gear);
    }
}

}  // namespace
