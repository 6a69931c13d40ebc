// Every fuzz target over the shipped content it is seeded with: the targets keep building
// with the game, and nothing the game ships trips them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/fuzz/fuzz_input.h"

int fuzz_one_scene(const uint8_t* data, std::size_t size);
int fuzz_one_replay(const uint8_t* data, std::size_t size);
int fuzz_one_prefs_import(const uint8_t* data, std::size_t size);
int fuzz_one_store(const uint8_t* data, std::size_t size);
int fuzz_one_nav(const uint8_t* data, std::size_t size);
int fuzz_init_scene();

namespace {

namespace fs = std::filesystem;

std::vector<std::string> content_files(const std::string& extension) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(std::string(PARKADE_SOURCE_DIR) + "/content")) {
        if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path().string());
    }
    return files;
}

std::string bytes_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(int (*target)(const uint8_t*, std::size_t), const std::string& bytes) {
    target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzTargets, EveryTargetTakesTheShippedContentItIsSeededWith) {
    engine::log::Capture quiet;
    quiet.silence(true);
    const engine::LogLevel level = engine::log::level();
    fuzz_init_scene();  // registers the game's types; quiets the log, which is put back
    engine::log::set_level(level);
    const std::vector<std::string> json = content_files(".json");
    const std::vector<std::string> replays = content_files(".replay");
    ASSERT_FALSE(json.empty());
    ASSERT_FALSE(replays.empty());
    for (const std::string& f : json) {
        SCOPED_TRACE(f);
        run(fuzz_one_scene, bytes_of(f));
        run(fuzz_one_prefs_import, bytes_of(f));
    }
    for (const std::string& f : replays) {
        SCOPED_TRACE(f);
        run(fuzz_one_replay, bytes_of(f));
    }
    const std::vector<std::string> caches = content_files(".nav");
    ASSERT_FALSE(caches.empty());
    for (const std::string& f : caches) {
        SCOPED_TRACE(f);
        run(fuzz_one_nav, bytes_of(f));
    }
    // A store as the game writes it, then the same with its tail cut off.
    const std::string store = (fuzz::work_dir() / "seed.db").string();
    {
        engine::PrefStore seed(store);
        seed.set_int("Coins", 10100);
        seed.set_float("Saniyeb0", 59.0f);
        seed.set_string("Name", "Ann");
    }
    const std::string bytes = bytes_of(store);
    run(fuzz_one_store, bytes);
    run(fuzz_one_store, bytes.substr(0, bytes.size() / 2));
}

}  // namespace
