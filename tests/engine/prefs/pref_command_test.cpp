/*
 * Runs the prefs command inside the test process through run_prefs_command and compares exit
 * status and printed text with tables of steps. The steps of a table share one store, so their
 * order matters: a get or list answers with what earlier steps left behind. The tables expect 0
 * for success, 2 for bad arguments or values and 1 when a file cannot be read or written. The
 * later tests run the command on a read-only store and on one with a damaged row.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace engine {
namespace {

// One command line and the answer it must give. Placeholders are replaced by the first test alone;
// the other two pass the arguments on as they stand.
struct Step {
    std::vector<std::string> args;  // "{other}", "{json}"... stand for files in the test folder
    int status;
    std::string out;         // exact stdout
    std::string err_prefix;  // stderr starts with this ("" = stderr is empty)
};

TEST(PrefsCommand, VerbsReadAndWriteTheStore) {
    const std::string complaint = "parkade prefs: ";
    // Rows depend on the rows before them. Coins reads 0 while nothing is set, 10000 after the
    // set, and still 10000 after the refused values, because a refused value leaves the old one
    // alone. The export, clear and import rows show that values come back from the JSON file. Some
    // literals are split because \x takes all hex digits that follow it: without the split, the
    // letter a after \x87 would become part of the escape.
    const Step steps[] = {
        {{"get", "Coins"}, 0, "0\n", ""},
        {{"set", "Coins", "10000"}, 0, "", ""},
        {{"get", "Coins"}, 0, "10000\n", ""},
        {{"set", "Debt", "-2147483648"}, 0, "", ""},
        {{"set", "Volume", "0.1", "--float"}, 0, "", ""},
        {{"get", "Volume"}, 0, "0.1\n", ""},
        {{"set", "Third", "0.33333334", "--float"}, 0, "", ""},
        {{"get", "Third"}, 0, "0.33333334\n", ""},
        {{"set", "--string", "Name", "Ann Lee"}, 0, "", ""},
        {{"set", "--string", "--", "Dash", "--float"}, 0, "", ""},  // after "--", flag-like words are operands
        // A stored string prints as one line that cannot drive the terminal: controls (C1 too)
        // and backslashes escaped, UTF-8 kept.
        {{"set", "--string", "Sign",
          "\x1b[2J\tX\nY\\Z \xc3\x87"
          "a\xc4\x9f \xc2\x9b"
          "1m"},
         0,
         "",
         ""},
        {{"get", "Sign"},
         0,
         "\\x1b[2J\\x09X\\x0aY\\x5cZ \xc3\x87"
         "a\xc4\x9f \\xc2\\x9b1m\n",
         ""},
        {{"list"},
         0,
         "Coins\tint\t10000\nDash\tstring\t--float\nDebt\tint\t-2147483648\nName\tstring\tAnn Lee\n"
         "Sign\tstring\t\\x1b[2J\\x09X\\x0aY\\x5cZ \xc3\x87"
         "a\xc4\x9f \\xc2\\x9b1m\n"
         "Third\tfloat\t0.33333334\nVolume\tfloat\t0.1\n",
         ""},
        {{"--prefs", "{other}", "set", "Coins", "5"}, 0, "", ""},
        {{"--prefs", "{other}", "get", "Coins"}, 0, "5\n", ""},
        {{"export", "{json}"}, 0, "", ""},
        {{"clear"}, 0, "", ""},
        {{"list"}, 0, "", ""},
        {{"import", "{json}"}, 0, "", ""},
        {{"get", "Third"}, 0, "0.33333334\n", ""},
        {{"get", "Name"}, 0, "Ann Lee\n", ""},
        // Bad values: nothing is written.
        {{"set", "Coins", "abc"}, 2, "", complaint},
        {{"set", "Coins", "12abc"}, 2, "", complaint},
        {{"set", "Coins", "2147483648"}, 2, "", complaint},
        {{"set", "Coins", "1.5"}, 2, "", complaint},
        {{"set", "Volume", "nan", "--float"}, 2, "", complaint},
        {{"set", "Volume", "1e39", "--float"}, 2, "", complaint},
        {{"get", "Coins"}, 0, "10000\n", ""},
        // Keys no build writes: refused before the store opens.
        {{"set", "\x1b[31mRed", "1"}, 2, "", complaint},
        {{"set", "Bad\xff", "1"}, 2, "", complaint},
        {{"set", "", "1"}, 2, "", complaint},
        // Bad usage.
        {{}, 2, "", complaint},
        {{"fly"}, 2, "", complaint},
        {{"get"}, 2, "", complaint},
        {{"get", "A", "B"}, 2, "", complaint},
        {{"set", "Coins"}, 2, "", complaint},
        {{"set", "Coins", "1", "--float", "--string"}, 2, "", complaint},
        {{"list", "--float"}, 2, "", complaint},
        {{"--prefs"}, 2, "", complaint},
        {{"--verbose", "list"}, 2, "", complaint},
        // Failures of the files themselves.
        {{"import", "{missing}"}, 1, "", complaint},
        {{"export", "{nofolder}"}, 1, "", complaint},
    };

    prefs_test::TempDir dir;
    const std::string db = dir.file("prefs.db");
    // Replaces an argument only when the whole of it is a placeholder. No step creates {missing},
    // and the folders of {nofolder} do not exist, which is what makes the last import and export
    // fail with 1.
    auto expand = [&](std::string arg) {
        const std::pair<const char*, std::string> files[] = {{"{other}", dir.file("other.db")},
                                                             {"{json}", dir.file("save.json")},
                                                             {"{missing}", dir.file("missing.json")},
                                                             {"{nofolder}", dir.file("no/such/folder.json")}};
        for (const auto& [name, path] : files) {
            if (arg == name) return path;
        }
        return arg;
    };
    log::Capture capture;
    capture.silence(true);
    for (const Step& step : steps) {
        std::vector<std::string> args;
        // Holds the arguments as the table writes them, so a failure names the step by its
        // placeholder and not by a temporary path.
        std::string shown;
        for (const std::string& a : step.args) {
            args.push_back(expand(a));
            shown += " " + a;
        }
        SCOPED_TRACE("prefs" + shown);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Both streams are fetched before the first expectation, so a failure message goes to the
        // real output and not into the text being checked.
        const int status = run_prefs_command(args, db);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, step.status);
        EXPECT_EQ(out, step.out);
        if (step.err_prefix.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(err.starts_with(step.err_prefix)) << err;
            // One line: the message and its newline.
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
    }
}

// Reads must succeed on a read-only file, while set and clear must return 1, say that nothing was
// changed and leave the file's bytes as they were.
TEST(PrefsCommand, AStoreThatCannotBeWrittenAnswersReadsAndRefusesWrites) {
    prefs_test::TempDir dir;
    const std::string db = dir.file("prefs.db");
    { PrefStore(db).set_int("Coins", 5); }
    // The store above was a temporary and is closed by now, so the mode change meets a finished
    // file.
    std::filesystem::permissions(db, std::filesystem::perms::owner_read);
    const std::string bytes = prefs_test::read_bytes(db);
    // Makes the mode bits count even for root, who could otherwise write the file in spite of
    // them.
    prefs_test::FileModesApply modes;
    log::Capture capture;
    capture.silence(true);
    const Step steps[] = {
        {{"get", "Coins"}, 0, "5\n", ""},
        {{"list"}, 0, "Coins\tint\t5\n", ""},
        {{"set", "Coins", "9"}, 1, "", "parkade prefs: preference store"},
        {{"clear"}, 1, "", "parkade prefs: preference store"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_prefs_command(step.args, db), step.status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.out);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.starts_with(step.err_prefix)) << err;
        if (step.status != 0) {
            EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        }
    }
    EXPECT_EQ(prefs_test::read_bytes(db), bytes);
}

// A store the game set aside (or one it would): the read verbs read what survives and leave
// the file exactly as it is; writing verbs still set it aside as the game does.
TEST(PrefsCommand, ReadVerbsReadADamagedStoreAndNeverMoveIt) {
    prefs_test::TempDir dir;
    // The name is already that of a store set aside. Setting it aside once more would give a name
    // ending in .corrupt-1.corrupt-1, which the loop below looks for.
    const std::string db = dir.file("prefs.db.corrupt-1");
    {
        PrefStore store(db);
        store.set_int("Coins", 10100);
        store.set_string("Name", "Ann");
    }
    {
        // 99999999999 is above the 32-bit maximum of 2147483647, so the Coins row no longer fits
        // its type while Name stays whole. That is why get Coins answers 0 and list shows Name
        // alone. Plain sqlite3 is used because set_int could not store such a number.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw, "UPDATE prefs SET value = 99999999999 WHERE key = 'Coins'", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }
    // Taken after the damage, since the damaged file is what the read verbs must leave alone.
    const std::string bytes = prefs_test::read_bytes(db);
    const std::string json = dir.file("out.json");
    const Step steps[] = {
        {{"get", "Name"}, 0, "Ann\n", "warning: prefs:"},
        {{"get", "Coins"}, 0, "0\n", "warning: prefs:"},
        {{"list"}, 0, "Name\tstring\tAnn\n", "warning: prefs:"},
        {{"export", json}, 0, "", "warning: prefs:"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_prefs_command(step.args, db), step.status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.out);
        (void)testing::internal::GetCapturedStderr();
        // Checked after each verb, so the trace names the verb that touched the file.
        EXPECT_EQ(prefs_test::read_bytes(db), bytes);
        EXPECT_FALSE(std::filesystem::exists(db + ".corrupt-1"));
    }
    // The export holds the surviving row and leaves out Coins, instead of writing it as 0.
    EXPECT_EQ(prefs_test::read_bytes(json), "{\n  \"Name\": {\n    \"string\": \"Ann\"\n  }\n}\n");
}

}  // namespace
}  // namespace engine
