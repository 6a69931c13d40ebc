// The shipped binary plays every bundled replay from a seeded store and exits cleanly: under
// the sanitizer build any report (a use after destruction at a level's exit, a leak, undefined
// behaviour) fails the run here, not only inside the test process's own wiring.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/game_run.h"

namespace {

bool has_sanitizer_report(const std::string& output) {
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"}) {
        if (output.find(marker) != std::string::npos) return true;
    }
    return false;
}

TEST(ShippedBinary, PlaysEveryBundledReplayWithNoSanitizerReport) {
    namespace fs = std::filesystem;
    // Replays are named PACK-LEVEL[-what].replay and start in the pack's scene.
    const std::regex name(R"(([A-Za-z]+)-([0-9]+)(-[a-z]+)?\.replay)");
    int played = 0;
    for (const auto& entry : fs::directory_iterator(e2e::content_dir() + "/replays")) {
        const std::string file = entry.path().filename().string();
        std::smatch m;
        if (!std::regex_match(file, m, name)) continue;
        const std::string scene = m[1];
        std::string pack = scene;
        for (char& c : pack) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string prefs = e2e::temp_prefs("binary_" + file);
        const std::string store = " --prefs " + prefs;

        // A first start seeds the store, as on a player's device; then the level is chosen.
        e2e::Result r = e2e::run_binary("--headless --frames 30 --fixed-dt 0.02" + store);
        ASSERT_EQ(r.status, 0) << file << ": " << r.output;
        r = e2e::run_binary("prefs" + store + " set tepu" + pack + " " + std::string(m[2]));
        ASSERT_EQ(r.status, 0) << file << ": " << r.output;
        r = e2e::run_binary("--headless --fixed-dt 0.02 --scene " + scene + " --replay content/replays/" + file +
                            store);
        EXPECT_EQ(r.status, 0) << file << ": " << r.output;
        EXPECT_FALSE(has_sanitizer_report(r.output)) << file << ": " << r.output;
        ++played;
    }
    EXPECT_GT(played, 0);
}

}  // namespace
