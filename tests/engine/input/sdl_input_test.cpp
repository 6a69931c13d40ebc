/*
 * Feeds hand-built SDL events straight into SdlInput, without going through SDL's event queue, and
 * checks the state a game would then read. Each simulated frame is bracketed by start_frame and
 * finish_frame, with events handed over in between and keys, touches and tilt read after the
 * second call. Most tests run several frames on one SdlInput, since phases and held keys depend on
 * what earlier frames left behind.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/input/sdl_input.h"

namespace {

using engine::Key;
using engine::SdlInput;
using engine::TouchPhase;

class SdlInputTest : public ::testing::Test {
protected:
    // The modifier state travels in the event itself, so an earlier Alt press does not carry over:
    // a chord such as Alt+Return must pass KMOD_LALT again.
    void key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.mod = mod;
        in.handle_event(ev);
    }
    void mouse_button(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        in.handle_event(ev);
    }
    void mouse_move(int x, int y, int dx, int dy) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.xrel = dx;
        ev.motion.yrel = dy;
        in.handle_event(ev);
    }
    // SDL gives finger positions as fractions of the window from the top left, unlike the mouse's
    // pixels. Only x and y are filled in; the event's own dx and dy stay zero.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = 1;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        in.handle_event(ev);
    }
    SdlInput in;
};

TEST_F(SdlInputTest, FullScreenKeysToggleTheWindowAndNeverReachTheGame) {
    int toggles = 0;
    in.on_toggle_fullscreen = [&] { ++toggles; };
    in.start_frame(0.02f);
    key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    in.finish_frame();
    // One toggle from F11 and one from Alt+Return; the Alt press adds none.
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(in.key_down(Key::F11) || in.key(Key::F11));
    EXPECT_FALSE(in.key_down(Key::Return) || in.key(Key::Return));
    EXPECT_TRUE(in.key(Key::LeftAlt));  // Alt on its own is an ordinary key

    // The releases must be swallowed as well, or the game would see a key go up that never went
    // down.
    in.start_frame(0.02f);
    key(SDL_KEYUP, SDL_SCANCODE_F11);
    key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    in.finish_frame();
    EXPECT_FALSE(in.key_up(Key::F11) || in.key_up(Key::Return));

    // Plain Return is still a key for the game.
    in.start_frame(0.02f);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    in.finish_frame();
    EXPECT_TRUE(in.key_down(Key::Return));
    EXPECT_EQ(toggles, 2);
}

TEST_F(SdlInputTest, EveryEventReachesTheWindowAndQuitEndsTheRun) {
    engine::Engine eng;
    eng.add_module(&in);
    int events = 0;
    in.on_window_event = [&](const SDL_Event&) { ++events; };
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    in.start_frame(0.02f);
    key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    in.handle_event(ev);
    in.finish_frame();
    // F11 counts here although it is kept from the game, and the quit event is the second.
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(eng.quit_requested());
    // The engine is a local and dies before the fixture's input module, so the module is detached
    // first.
    eng.remove_module(&in);
}

TEST_F(SdlInputTest, MouseStandsInForOneTouchWithPhases) {
    in.set_screen_size({800, 600});
    struct Step {
        int action;  // 0 nothing, 1 press, 2 move, 3 release
        int touches;
        TouchPhase phase;
    };
    // One row per frame. Ended lasts a single frame, and the phase in the last row is not checked
    // because no touch is left.
    const Step steps[] = {{1, 1, TouchPhase::Began},
                          {2, 1, TouchPhase::Moved},
                          {0, 1, TouchPhase::Stationary},
                          {3, 1, TouchPhase::Ended},
                          {0, 0, TouchPhase::Began}};
    for (const Step& s : steps) {
        in.start_frame(0.02f);
        if (s.action == 1) mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100);
        if (s.action == 2) mouse_move(110, 90, 10, -10);
        if (s.action == 3) mouse_button(SDL_MOUSEBUTTONUP, 110, 90);
        in.finish_frame();
        ASSERT_EQ(in.touch_count(), s.touches);
        if (s.touches) {
            EXPECT_EQ(in.touch(0).phase, s.phase);
            EXPECT_EQ(in.touch(0).finger_id, 0);
        }
        if (s.action == 2) {
            EXPECT_EQ(in.touch(0).delta_position, glm::vec2(10, 10));  // +y is up on screen
            // The mouse's y flips around the last pixel row: 600 - 1 - 90 = 509.
            EXPECT_EQ(in.touch(0).position, glm::vec2(110, 509));      // origin bottom-left
            EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1.0f);
        }
    }
}

TEST_F(SdlInputTest, FingersTrackPhasesAndAQuickTapIsStillSeen) {
    in.set_screen_size({1000, 500});
    in.start_frame(0.02f);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 9, 0.1f, 0.0f);
    finger(SDL_FINGERUP, 9, 0.1f, 0.0f);  // down and up inside one frame
    in.finish_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
    // Fractions scale by the full size: 0.1 * 1000 = 100 across, and y 0 at the top becomes 500,
    // not 499.
    EXPECT_EQ(in.touch(1).position, glm::vec2(100, 500));
    EXPECT_NE(in.touch(0).finger_id, in.touch(1).finger_id);

    in.start_frame(0.02f);
    finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f);
    in.finish_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // Worked out from the two positions: (0.6 - 0.5) * 1000 = 100.
    EXPECT_FLOAT_EQ(in.touch(0).delta_position.x, 100.0f);
    // The quick tap's release is held back a frame, so Began and Ended are both seen.
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Ended);

    in.start_frame(0.02f);
    in.finish_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    // A mouse press while a finger is down does not add a second, fake touch.
    in.start_frame(0.02f);
    // Finger 7 was never lifted, so it is still the one touch counted.
    mouse_button(SDL_MOUSEBUTTONDOWN, 5, 5);
    in.finish_frame();
    EXPECT_EQ(in.touch_count(), 1);
}

TEST_F(SdlInputTest, KeypadTiltsThePhoneWhenThereIsNoSensor) {
    // The keypad fallback can only be checked on a machine where SDL reports no sensor.
    if (SDL_NumSensors() > 0) GTEST_SKIP() << "a real accelerometer is present";
    in.start_frame(0.02f);
    in.finish_frame();
    EXPECT_EQ(in.acceleration(), glm::vec3(0, 0, -1));
    in.start_frame(0.02f);
    key(SDL_KEYDOWN, SDL_SCANCODE_KP_6);
    in.finish_frame();
    EXPECT_FLOAT_EQ(in.acceleration().x, 0.5f);
    EXPECT_LT(in.acceleration().z, 0.0f);
    in.start_frame(0.02f);
    key(SDL_KEYUP, SDL_SCANCODE_KP_6);
    in.finish_frame();
    EXPECT_EQ(in.acceleration().x, 0.0f);
}

}  // namespace
