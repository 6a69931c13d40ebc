/*
 * Turns a run's command-line choices into one input source, replayed or live. A replay that fails
 * to load or a recording that fails to start gives nullptr, while a failed axis config is only
 * logged.
 */
#include "engine/input/input_setup.h"

#include "engine/core/log.h"
#include "engine/input/replay_input.h"
#include "engine/input/sdl_input.h"

namespace engine {

std::unique_ptr<FrameInput> create_input(const InputSetup& setup, std::string& error) {
    if (setup.record && setup.replay) {
        error = "--record and --replay cannot be used together";
        return nullptr;
    }
    std::unique_ptr<FrameInput> input;
    if (setup.replay) {
        auto replay = std::make_unique<ReplayInput>();
        if (!replay->load(*setup.replay, error)) return nullptr;
        replay->quit_at_end = setup.replay_quits_at_end;
        replay->pump_sdl_events = true;  // drained only once a window has SDL's events running
        log::info("replaying " + std::to_string(replay->frames().size()) + " frames from " + *setup.replay);
        input = std::move(replay);
    } else {
        auto live = std::make_unique<SdlInput>();
        if (setup.record && !live->start_recording(*setup.record, error)) return nullptr;
        input = std::move(live);
    }
    // Kept apart from `error`, which explains a nullptr result; here the input is still returned.
    std::string config_error;
    if (!input->load_config(setup.content_dir, config_error)) {
        log::error(config_error + " (using the standard axes)");
    }
    return input;
}

}  // namespace engine
