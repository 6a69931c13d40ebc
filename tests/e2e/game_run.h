// A game run inside the test process: the game's modules in the game's order, headless
// (optionally rendering offscreen), fed by a replay file, on a private preference store.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/replay_input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/window.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_module.h"

namespace e2e {

struct GameRun {
    // `prefs_path` may be shared between runs to carry progress, like a player's device.
    explicit GameRun(const std::string& prefs_path, bool render = false);
    ~GameRun();

    bool start(const std::string& scene);               // loads the build list and the scene
    bool load_replay(const std::string& content_file);  // a file under content/
    // Frames until the replay ends (or the limit); returns the frames run.
    int run(int max_frames);

    engine::PrefStore prefs;
    std::unique_ptr<engine::Window> window;
    engine::ReplayInput input;
    engine::PhysicsWorld physics;
    std::unique_ptr<engine::Renderer> renderer;
    engine::UiModule ui;
    engine::AudioSystem audio;
    std::unique_ptr<engine::Engine> engine;
};

std::string content_dir();
std::string temp_prefs(const std::string& name);

}  // namespace e2e
