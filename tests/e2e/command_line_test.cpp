// The game binary's command line: exit codes and one-line errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/game_run.h"

namespace {

struct Result {
    int status = -1;
    std::string output;
};

Result run_game(const std::string& args) {
    const std::string cmd = "cd " PARKADE_SOURCE_DIR " && SDL_AUDIODRIVER=dummy " PARKADE_BINARY " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(CommandLine, AHeadlessRunOfTheFirstSceneExitsCleanly) {
    const auto prefs = e2e::temp_prefs("cli");
    const Result r = run_game("--headless --frames 100 --fixed-dt 0.02 --prefs " + prefs);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    const char* cases[] = {"--bogus",        "--frames",     "--frames ten",         "--fixed-dt 0",
                           "--fixed-dt nan", "--size 10x10", "--screenshot nothing", "--log-level loud",
                           "--seed -1"};
    for (const char* c : cases) {
        const Result r = run_game(c);
        EXPECT_EQ(r.status, 2) << c << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c << ": " << r.output;
        EXPECT_EQ(r.output.rfind("parkade: ", 0), 0u) << r.output;
    }
}

TEST(CommandLine, ABrokenReplayOrSceneIsAOneLineErrorNotACrash) {
    const auto prefs = e2e::temp_prefs("cli_bad");
    Result r = run_game("--headless --prefs " + prefs + " --replay /nonexistent.replay");
    EXPECT_EQ(r.status, 2) << r.output;
    r = run_game("--headless --frames 3 --prefs " + prefs + " --scene NoSuchScene");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("not in the build"), std::string::npos) << r.output;
}

TEST(CommandLine, PrefsGetPrintsTheValueAloneAndMissingKeysReadZero) {
    const auto prefs = e2e::temp_prefs("cli_prefs");
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " set Coins 12345").status, 0);
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " get Coins").output, "12345\n");
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " get Missing").output, "0\n");
}

TEST(CommandLine, ContentCommandsCheckDescribeAndDumpTheContent) {
    Result r = run_game("content check");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no errors"), std::string::npos) << r.output;

    r = run_game("content schema");
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 300);
    const auto schema = nlohmann::json::parse(r.output, nullptr, false);
    ASSERT_FALSE(schema.is_discarded());
    bool found = false;
    for (const auto& t : schema["types"]) {
        if (t["name"] != "ParkingManagerBaslangic") continue;
        for (const auto& f : t["fields"]) {
            if (f["name"] == "seconds") found = f["min"] == 0 && f["max"] == 59 && f["unit"] == "s";
        }
    }
    EXPECT_TRUE(found) << "the level manager's seconds lack their range";

    r = run_game("content dump Baslangic");
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 300);
    EXPECT_FALSE(nlohmann::json::parse(r.output, nullptr, false).is_discarded());

    const char* bad[][2] = {{"content dump NoSuchScene", "1"},
                            {"content check --content /nonexistent", "1"},
                            {"content frobnicate", "2"},
                            {"content", "2"},
                            {"content check --bogus", "2"}};
    for (const auto& [args, status] : bad) {
        r = run_game(args);
        EXPECT_EQ(r.status, std::stoi(status)) << args << ": " << r.output;
        EXPECT_NE(r.output.find("parkade content: "), std::string::npos) << args << ": " << r.output;
    }
}

}  // namespace
