/*
 * Gives each test its own content folder on disk and an engine that reads from it. The constructor
 * writes an empty file for each build scene and then the build list; a test overwrites the scenes
 * it needs, enters one and runs frames. The destructor drops the engine and deletes the folder.
 */
#include "progression_fixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/scene/scene_manager.h"
#include "game/game_types.h"

namespace game::test {
namespace {

// Every scene a test here loads, by build index: 0 start-up, 1 the first scene, then the
// menus and the default scenes of the level packs.
const char* const kBuild[] = {"startup", "anamenu", "Garage",    "Level",           "z",      "3",
                              "4",       "5",       "Baslangic", "Day_ZamanaKarsi", "Day_Car"};

// The process id separates test programs running side by side, the counter the fixtures within
// one: progression_<pid>_0, then _1.
std::string fresh_dir() {
    static std::atomic<int> counter{0};
    return ::testing::TempDir() + "progression_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

ProgressionTest::ProgressionTest() : dir(fresh_dir()) {
    game::register_game_types();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(dir, ec);  // left by a killed run whose process id came round again
    fs::create_directories(dir + "/scenes");
    fs::create_directories(dir + "/templates");
    fs::copy_file(std::string(PARKADE_SOURCE_DIR) + "/content/templates/LoadingEkrani.json",
                  dir + "/templates/LoadingEkrani.json");
    std::string build = R"({"scenes": [)";
    for (const char* name : kBuild) {
        // Only the first name directly follows the bracket, so every later one gets a comma.
        if (build.back() != '[') build += ", ";
        build += "\"" + std::string(name) + "\"";
        write_scene(name, "[]");
    }
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before the engine loads it.
    std::ofstream(dir + "/build.json") << build + "]}";
    eng = std::make_unique<engine::Engine>(engine::EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    eng->set_prefs(&prefs);
    EXPECT_TRUE(eng->scenes().load_build_list());
}

ProgressionTest::~ProgressionTest() {
    eng.reset();
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void ProgressionTest::write_scene(const std::string& name, const std::string& objects) {
    std::ofstream(dir + "/scenes/" + name + ".json") << R"({"objects": )" + objects + "}";
}

void ProgressionTest::enter(const std::string& name) {
    ASSERT_TRUE(eng->scenes().load_scene(name)) << name;
    eng->apply_pending_scene();
}

void ProgressionTest::frames(int n) {
    for (int i = 0; i < n; ++i) eng->run_frame();
}

engine::SceneObject* ProgressionTest::at(const std::string& path) const {
    // The active scene wins when both hold the path.
    if (engine::SceneObject* o = eng->scene().find(path)) return o;
    return eng->persistent().find(path);
}

bool ProgressionTest::shown(const std::string& path) const {
    engine::SceneObject* o = at(path);
    // A missing object fails the test and then counts as hidden.
    EXPECT_NE(o, nullptr) << path;
    return o && o->active_self();
}

// paths("R", 2) gives ["R0", "R1"]; a count of 0 gives [].
std::string paths(const std::string& stem, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += "\"" + stem + std::to_string(i) + "\"";
    }
    return out + "]";
}

}  // namespace game::test
