// Input played back from a frame list (--replay, or frames synthesised in code).
//
// Frame i of the list is the input of the i-th engine frame. Real devices are ignored; with
// `pump_sdl_events` the SDL queue is still drained so the window stays responsive and a
// window close (SDL_QUIT) still ends the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/frame_input.h"

union SDL_Event;

namespace engine {

class ReplayInput : public FrameInput {
public:
    ReplayInput() = default;
    explicit ReplayInput(std::vector<InputFrame> frames) : frames_(std::move(frames)) {}

    // Reads a replay file; false with a one-line reason, and the current frames stay.
    bool load(const std::string& path, std::string& error);
    void set_frames(std::vector<InputFrame> frames);
    const std::vector<InputFrame>& frames() const { return frames_; }

    // True once every recorded frame has been played.
    bool finished() const { return next_ >= frames_.size(); }
    size_t frames_played() const { return next_; }

    // Ask the engine to quit right after the last recorded frame (off when --frames decides).
    bool quit_at_end = true;
    // Drain SDL's event queue each frame (windowed or interactive replays).
    bool pump_sdl_events = false;
    // Every drained event goes here (the window's resize and expose handling).
    std::function<void(const SDL_Event&)> on_window_event;

    void begin_frame(Engine& e) override;

private:
    std::vector<InputFrame> frames_;
    size_t next_ = 0;
    InputFrame idle_;
};

}  // namespace engine
