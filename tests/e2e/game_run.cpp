#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "game/game_types.h"

namespace e2e {

std::string content_dir() {
    return std::string(PARKADE_SOURCE_DIR) + "/content";
}

namespace {

std::string temp_dir() {
    return ::testing::TempDir() + "parkade_e2e_" + std::to_string(::getpid());
}

// The run's folder of preference stores goes when the test program ends, pass or fail.
class RemoveTempDir : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(temp_dir(), ignored);
    }
};

// gtest owns the environment and runs its TearDown after the last test.
::testing::Environment* const g_remove_temp_dir = ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

}  // namespace

std::string temp_prefs(const std::string& name) {
    const std::string dir = temp_dir();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

GameRun::GameRun(const std::string& prefs_path, bool render) : prefs(prefs_path) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    game::register_game_types();
    if (render) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string err;
        // Small: every frame is drawn, and only the picture's content matters to these tests.
        window = engine::Window::create(
            engine::WindowOptions{.width = 640, .height = 360, .offscreen = true, .vsync = false}, err);
    }
    renderer = std::make_unique<engine::Renderer>(window.get());
    engine = std::make_unique<engine::Engine>(engine::EngineOptions{.content_dir = content_dir(), .fixed_dt = 0.02f});
    engine->set_prefs(&prefs);
    audio.open();
    engine->add_module(&input);
    engine->add_module(&physics);
    engine->add_module(renderer.get());
    engine->add_module(&ui);
    engine->add_module(&audio);
}

GameRun::~GameRun() {
    engine.reset();
    renderer.reset();
    audio.close();
}

bool GameRun::start(const std::string& scene) {
    if (!engine->load_build_list() || !engine->load_scene(scene)) return false;
    engine->apply_pending_scene();
    return true;
}

bool GameRun::load_replay(const std::string& content_file) {
    std::string err;
    const bool ok = input.load(content_dir() + "/" + content_file, err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

int GameRun::run(int max_frames) {
    int n = 0;
    while (n < max_frames && !engine->quit_requested()) {
        engine->run_frame();
        ++n;
    }
    return n;
}

}  // namespace e2e
