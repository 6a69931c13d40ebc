/*
 * Feeds stored frames to the engine one per begin_frame call, then idle frames once the list has
 * run out. Loading or setting frames rewinds to the start.
 */
#include "engine/input/replay_input.h"

#include <SDL.h>

#include "engine/input/replay_file.h"

namespace engine {

bool ReplayInput::load(const std::string& path, std::string& error) {
    std::vector<InputFrame> frames;
    if (!load_replay(path, frames, error)) return false;
    set_frames(std::move(frames));
    return true;
}

void ReplayInput::set_frames(std::vector<InputFrame> frames) {
    frames_ = std::move(frames);
    next_ = 0;
    // Axis state from the previous list must not carry over into the new one.
    axes_.reset(config_);
}

void ReplayInput::begin_frame(Engine& e) {
    if (pump_sdl_events && SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) e.request_quit();
            if (on_window_event) on_window_event(ev);
        }
    }
    if (next_ < frames_.size()) {
        apply(frames_[next_++]);
        // next_ has already moved on, so the quit is requested during the last recorded frame, not
        // one later.
        if (finished() && quit_at_end) e.request_quit();
        return;
    }
    // Past the end: nothing is held any more; whatever was held goes up once.
    idle_.keys_up = frame_.keys;
    idle_.mouse_up = frame_.mouse_buttons;
    idle_.pad_up = frame_.pad_buttons;
    idle_.screen_size = frame_.screen_size;
    // No recorded dt is left, so real frame time is used.
    idle_.dt = e.time().unscaled_delta_time;
    apply(idle_);
    if (quit_at_end) e.request_quit();  // an empty replay ends at once
}

}  // namespace engine
