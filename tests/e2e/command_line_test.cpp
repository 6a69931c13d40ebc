// The game binary's command line: exit codes and one-line errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Result;

Result run_game(const std::string& args) {
    return e2e::run_binary(args);
}

// Any shell command (an install, a program started from elsewhere); stdout and stderr together.
Result run_shell(const std::string& cmd) {
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    // popen hands back stdout only, so a caller that also wants the error text puts 2>&1 into its
    // command.
    if (!p) return r;
    // fgets takes at most 511 characters a turn; a longer line arrives in pieces and is joined
    // again in r.output.
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // Close only after reading to the end: pclose waits for the command, and closing the pipe
    // early could end a command that is still writing.
    const int st = pclose(p);
    // The exit code counts only after a normal exit. A shell ended by a signal gives -1, which
    // matches none of the statuses expected below.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(CommandLine, AHeadlessRunOfTheFirstSceneExitsCleanly) {
    const auto prefs = e2e::temp_prefs("cli");
    // 100 frames of 0.02 s make 2 s of game time, however fast the machine is.
    const Result r = run_game("--headless --frames 100 --fixed-dt 0.02 --prefs " + prefs);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    // Unknown flags, missing values, text in place of numbers and values out of range. "nan" has
    // its own case because it can parse as a number and compares false with everything, so a plain
    // "not above zero" test lets it through. With --frames 5, a screenshot at frame 6 would never
    // be taken.
    const char* cases[] = {"--bogus",
                           "--frames",
                           "--frames ten",
                           "--fixed-dt 0",
                           "--fixed-dt nan",
                           "--size 10x10",
                           "--screenshot nothing",
                           "--log-level loud",
                           "--seed -1",
                           "--screenshot 0:a.png",
                           "--frames 5 --screenshot 6:a.png",
                           "--prefs ''",
                           "--record ''"};
    for (const char* c : cases) {
        const Result r = run_game(c);
        EXPECT_EQ(r.status, 2) << c << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c << ": " << r.output;
        // rfind with position 0 looks at the start of the text only, so this means "begins with"
        // and not "contains".
        EXPECT_EQ(r.output.rfind("parkade: ", 0), 0u) << r.output;
    }
}

TEST(CommandLine, ABrokenReplayOrSceneIsAOneLineErrorNotACrash) {
    const auto prefs = e2e::temp_prefs("cli_bad");
    Result r = run_game("--headless --prefs " + prefs + " --replay /nonexistent.replay");
    // A replay that cannot be opened counts as a bad argument (2), while a scene name that the
    // build lacks fails the run itself (1).
    EXPECT_EQ(r.status, 2) << r.output;
    r = run_game("--headless --frames 3 --prefs " + prefs + " --scene NoSuchScene");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("not in the build"), std::string::npos) << r.output;
}

TEST(CommandLine, OutputThatCannotBeWrittenFailsTheRun) {
    const auto prefs = e2e::temp_prefs("cli_output");
    // Three frames keep the screenshot at frame 2 within the run, so the arguments are valid and
    // the status is 1 for the failed write, not 2. The space at the end separates each case's own
    // arguments.
    const std::string run = "--headless --frames 3 --fixed-dt 0.02 --prefs " + prefs + " ";
    struct Case {
        const char* args;
        const char* message;
    };
    // The missing folder fails when the file is opened. /dev/full opens normally and refuses the
    // data, so that failure shows only if the write's result is checked.
    const Case cases[] = {
        {"--screenshot 2:/nonexistent-dir/shot.png", "cannot write screenshot /nonexistent-dir/shot.png"},
        {"--screenshot 2:/dev/full", "cannot write screenshot /dev/full"},  // a full disk
        {"--record /dev/full", "the recording could not be written"},
    };
    for (const Case& c : cases) {
        const Result r = run_game(run + c.args);
        EXPECT_EQ(r.status, 1) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
        EXPECT_EQ(r.output.find("screenshot written"), std::string::npos) << c.args << ": " << r.output;
    }
}

// Every verb that prints: output to a full disk is a failure with its one line on stderr.
TEST(CommandLine, EveryVerbWhoseOutputCannotBeWrittenExitsOne) {
    const auto prefs = e2e::temp_prefs("cli_full");
    // The store is filled while stdout still works, so in the loop below only the printing can
    // fail.
    ASSERT_EQ(run_game("prefs --prefs " + prefs + " set Coins 5").status, 0);
    const std::string verbs[] = {"--help", "--version", "prefs --prefs " + prefs + " list",
                                 "prefs --prefs " + prefs + " get Coins", "content schema"};
    for (const std::string& verb : verbs) {
        // The order of the redirections matters: stderr first joins the pipe, then stdout alone
        // moves to /dev/full. The other way round both would go to /dev/full and r.output would be
        // empty.
        const Result r = run_shell("cd " PARKADE_SOURCE_DIR " && " PARKADE_BINARY " " + verb + " 2>&1 >/dev/full");
        EXPECT_EQ(r.status, 1) << verb << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << verb << ": " << r.output;
    }
}

TEST(CommandLine, PrefsGetPrintsTheValueAloneAndMissingKeysReadZero) {
    const auto prefs = e2e::temp_prefs("cli_prefs");
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " set Coins 12345").status, 0);
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " get Coins").output, "12345\n");
    EXPECT_EQ(run_game("prefs --prefs " + prefs + " get Missing").output, "0\n");
}

TEST(CommandLine, TheInstalledGameFindsItsContentAndWithoutContentNamesTheFlag) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(e2e::temp_prefs("install")).parent_path() / "install";
    // A failed ASSERT leaves the test before the clean-up at its end, so an earlier run may have
    // left files here.
    fs::remove_all(root);
    const fs::path prefix = root / "prefix";
    Result r = run_shell("cmake --install " PARKADE_BUILD_DIR " --prefix " + prefix.string() + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* f : {"bin/parkade", "share/parkade/content/build.json", "share/applications/parkade.desktop",
                          "share/icons/hicolor/256x256/apps/parkade.png"}) {
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    }
    // Started from elsewhere, the installed game finds its content beside itself.
    const std::string env = "cd / && SDL_AUDIODRIVER=dummy ";
    r = run_shell(env + (prefix / "bin/parkade").string() + " --headless --frames 5 --prefs :memory: 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    // A lone binary has no content: the error says how to give it.
    fs::create_directories(root / "lone");
    fs::copy_file(prefix / "bin/parkade", root / "lone/parkade");
    r = run_shell(env + (root / "lone/parkade").string() + " --headless --frames 5 --prefs :memory: 2>&1");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("--content"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    fs::remove_all(root);
}

TEST(CommandLine, SavesLiveInOneParkadeFolderNamedByHelpAndOldSavesComeAlong) {
    namespace fs = std::filesystem;
    Result r = run_game("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("~/.local/share/parkade/"), std::string::npos) << r.output;

    const fs::path data = fs::path(e2e::temp_prefs("data")).parent_path() / "data";
    fs::remove_all(data);
    // Set in front of the command, the variable holds for that one process and keeps the player's
    // own saves out of the test.
    const std::string xdg = "XDG_DATA_HOME=" + data.string() + " ";
    // A store where older versions kept it, in a folder inside a folder.
    const fs::path old_store = data / "Parkade/Parkade/prefs.sqlite";
    fs::create_directories(old_store.parent_path());
    ASSERT_EQ(run_game("prefs --prefs " + old_store.string() + " set Coins 777").status, 0);
    // Without --prefs the game picks its default store under XDG_DATA_HOME. Reading 777 there
    // shows that the value written to the old path was carried over.
    r = run_shell("cd " PARKADE_SOURCE_DIR " && " + xdg + PARKADE_BINARY " prefs get Coins 2>/dev/null");
    EXPECT_EQ(r.output, "777\n");
    EXPECT_TRUE(fs::exists(data / "parkade/prefs.sqlite"));
    fs::remove_all(data);
}

TEST(CommandLine, ContentCommandsCheckDescribeAndDumpTheContent) {
    Result r = run_game("content check");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no errors"), std::string::npos) << r.output;

    r = run_game("content schema");
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 300);
    // With exceptions turned off, parse marks bad JSON as discarded instead of throwing.
    const auto schema = nlohmann::json::parse(r.output, nullptr, false);
    ASSERT_FALSE(schema.is_discarded());
    // Stays false if the type or the field is absent, so one check covers a missing entry and a
    // wrong range.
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

    // Each command with its expected status: 1 when the command is well formed but its content
    // cannot be found, 2 when the command line itself is wrong.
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
