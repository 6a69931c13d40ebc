// Live input from SDL: keyboard, mouse, touch screen, accelerometer and game controllers.
//
// It owns SDL's event pump: begin_frame drains the queue once per frame, forwards every event
// to `on_window_event` and turns the rest into the frame's InputFrame. F11 and Alt+Enter
// toggle full screen through `on_toggle_fullscreen` and never reach the game as keys.
//
// On desktop the left mouse button stands in for one touch (finger 0) while no real finger
// is down, and with no accelerometer the numeric keypad tilts the "phone": 4 / 6 tilt left /
// right (x = -0.5 / +0.5 g), 8 / 2 tilt forward / back (y); the keypad is not used by the
// game, so the stand-in never collides with driving or developer keys.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/frame_input.h"
#include "engine/input/replay_file.h"

union SDL_Event;

namespace engine {

class SdlInput : public FrameInput {
public:
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    std::function<void(const SDL_Event&)> on_window_event;
    std::function<void()> on_toggle_fullscreen;

    // The app sets this from the window every frame. [Units: px] [Default: 1280x720]
    void set_screen_size(glm::ivec2 size) { screen_size_ = size; }

    // --record: every frame's InputFrame goes to `path` (flushed periodically, closed at
    // shutdown or by stop_recording).
    bool start_recording(const std::string& path, std::string& error);
    bool stop_recording();
    bool recording() const { return writer_.is_open(); }

    void begin_frame(Engine& e) override;

    // The pull of gravity in g from a sensor SDL does not see (the browser's device motion),
    // read when SDL has no accelerometer; lying flat, screen up, is (0, 0, -1).
    void set_device_gravity(glm::vec3 pull) { device_gravity_ = pull; }

    // The three steps of begin_frame, for tests that feed events without the SDL queue.
    void start_frame(float dt);
    void handle_event(const SDL_Event& ev);
    void finish_frame();

private:
    struct Devices;
    struct TrackedTouch {
        int64_t sdl_finger = 0;
        Touch touch;
        bool end_pending = false;  // went down and up inside one frame: Began now, Ended next
    };
    void release_everything();
    int free_finger_id() const;
    glm::vec2 finger_pixels(float nx, float ny) const;

    std::unique_ptr<Devices> dev_;
    glm::ivec2 screen_size_{1280, 720};
    InputFrame cur_;
    std::bitset<512> swallowed_;  // scancodes whose press toggled full screen; their release is dropped too
    std::bitset<4> tilt_keys_;    // keypad 4, 6, 8, 2
    std::vector<TrackedTouch> touches_;
    // The mouse's own left button (not SDL's copy of a finger) for the stand-in touch.
    bool stand_in_down_ = false;
    bool stand_in_up_ = false;
    bool stand_in_active_ = false;
    bool stand_in_end_pending_ = false;
    Touch stand_in_;
    ReplayWriter writer_;
    std::optional<glm::vec3> device_gravity_;
};

}  // namespace engine
