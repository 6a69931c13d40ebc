/*
 * Builds engine runtimes for the end-to-end tests, and can also run the built binary as a child
 * process and collect its output. A test takes a path from temp_prefs, may have first_start seed
 * it, then constructs a GameRun, loads a replay if it needs one, and calls start and then run.
 * Every store lives in one folder per process, which a gtest environment deletes after the last
 * test.
 */
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "game/game_types.h"

namespace e2e {

Result run_binary(const std::string& args) {
    // The shell splits `args`, so a caller quotes anything that holds spaces. The cd comes first
    // so that relative paths resolve from the source folder.
    const std::string cmd = "cd " PARKADE_SOURCE_DIR " && SDL_AUDIODRIVER=dummy " PARKADE_BINARY " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int st = pclose(p);
    // An exit code of 3 is reported as 3; an abnormal end gives -1, the same value a failed popen
    // leaves.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string content_dir() {
    return std::string(PARKADE_SOURCE_DIR) + "/content";
}

namespace {

std::string temp_dir() {
    // The process id keeps test programs running at the same time out of each other's stores.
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
    std::string path = dir + "/" + name + ".sqlite";
    // SQLite may leave the two side files next to the database. Asking for the same name again
    // wipes its progress, so runs that share a store must reuse the returned path.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

void first_start(const std::string& path) {
    GameRun run(path);
    run.input.quit_at_end = false;
    engine::log::Capture cap;
    cap.silence(true);
    ASSERT_TRUE(run.start("startup"));
    run.run(30);
}

namespace {

std::unique_ptr<engine::Runtime> build_runtime(const std::string& prefs_path, bool render, float frame_seconds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    game::register_game_types();
    engine::RuntimeOptions o;
    o.engine = {.content_dir = content_dir(), .fixed_dt = frame_seconds};
    o.prefs_path = prefs_path;
    o.input_module = std::make_unique<engine::ReplayInput>();
    std::unique_ptr<engine::Runtime> run;
    engine::RuntimeError error;
    if (render) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Small: every frame is drawn, and only the picture's content matters to these tests.
        o.window =
            engine::WindowOptions{.width = 640, .height = 360, .offscreen = true, .vsync = false, .icon_rgba = {}};
        run = engine::Runtime::create(std::move(o), error);
        if (run) return run;
        // No offscreen GL here: the same run without pictures (render tests then skip).
        o = {};
        // The failed attempt was handed the options by move, so each one is set again, with a new
        // ReplayInput.
        o.engine = {.content_dir = content_dir(), .fixed_dt = frame_seconds};
        o.prefs_path = prefs_path;
        o.input_module = std::make_unique<engine::ReplayInput>();
    }
    run = engine::Runtime::create(std::move(o), error);
    if (!run) ADD_FAILURE() << error.message;
    return run;
}

}  // namespace

// `runtime` is declared first and so built first, which the other members rely on. The cast holds
// because build_runtime installs a ReplayInput on both of its paths.
GameRun::GameRun(const std::string& prefs_path, bool render, float frame_seconds)
    : runtime(build_runtime(prefs_path, render, frame_seconds)),
      input(static_cast<engine::ReplayInput&>(runtime->input())),
      engine(&runtime->engine()),
      renderer(&runtime->renderer()),
      window(runtime->window()),
      prefs(runtime->prefs()) {}

bool GameRun::start(const std::string& scene) {
    return runtime->start(scene);
}

bool GameRun::load_replay(const std::string& content_file) {
    std::string err;
    const bool ok = input.load(content_dir() + "/" + content_file, err);
    EXPECT_TRUE(ok) << err;
    return ok;
}

// A result below `max_frames` means a quit was requested; the frame that requested it is counted.
int GameRun::run(int max_frames) {
    int n = 0;
    while (n < max_frames && !engine->quit_requested()) {
        runtime->run_frame();
        ++n;
    }
    return n;
}

}  // namespace e2e
