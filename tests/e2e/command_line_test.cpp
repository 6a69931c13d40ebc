// The game binary's command line: exit codes and one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Result;

Result run_game(const std::string& args) {
    return e2e::run_binary(args);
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

}  // namespace
