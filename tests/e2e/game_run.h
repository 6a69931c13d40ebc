// A game run inside the test process: the game's own runtime (the modules in the game's
// order), headless (optionally rendering offscreen), fed by a replay file, on a private
// preference store.
#pragma once

#include <memory>
#include <string>

#include "engine/input/replay_input.h"
#include "engine/runtime/runtime.h"

namespace e2e {

struct GameRun {
    // `prefs_path` may be shared between runs to carry progress, like a player's device.
    // Every frame lasts `frame_seconds` (a slow machine has long frames).
    explicit GameRun(const std::string& prefs_path, bool render = false, float frame_seconds = 0.02f);

    bool start(const std::string& scene);               // loads the build list and the scene
    bool load_replay(const std::string& content_file);  // a file under content/
    // Frames until the replay ends (or the limit); returns the frames run.
    int run(int max_frames);

    std::unique_ptr<engine::Runtime> runtime;
    engine::ReplayInput& input;
    engine::Engine* engine;
    engine::Renderer* renderer;
    engine::Window* window;  // nullptr unless rendering
    engine::PrefStore& prefs;
};

// The shipped binary run from the source folder with `args`; stdout and stderr together.
struct Result {
    int status = -1;
    std::string output;
};
Result run_binary(const std::string& args);

std::string content_dir();
std::string temp_prefs(const std::string& name);

// A first start into the store at `path`: the start-up scene seeds it and opens the main menu.
void first_start(const std::string& path);

}  // namespace e2e
