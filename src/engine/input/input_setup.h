// Builds the Input module of a game run from its command-line choices.
//
//   engine::InputSetup s{.content_dir = opt.content, .record = opt.record, .replay = opt.replay};
//   auto input = engine::create_input(s, error);   // nullptr + one-line error on a bad file
//   eng.add_module(input.get());                    // add it first: input is frame step 1
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/input/frame_input.h"

namespace engine {

struct InputSetup {
    std::string content_dir = "content";
    std::optional<std::string> record;  // --record FILE
    std::optional<std::string> replay;  // --replay FILE
    // Replays end the run after their last frame unless the run has its own frame count.
    bool replay_quits_at_end = true;
};

// An SdlInput (recording when asked) or, with a replay, a ReplayInput that still drains SDL
// events. A missing or broken content/input.json is logged and the standard axes are used.
std::unique_ptr<FrameInput> create_input(const InputSetup& setup, std::string& error);

}  // namespace engine
