/*
 * Checks that preferences survive a trip through JSON and that unsuitable input, text or targets
 * are refused. Most tests exchange a file in a TempDir with an in-memory PrefStore, then compare
 * the entries, the error text or the folder's contents with what was there before. The refusal
 * tests share one rule: the call returns false, puts its reason in the caller's error string and
 * leaves existing data as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace engine {
namespace {

using prefs_test::TempDir;

// Entries compared with floats by bit pattern, so "round trip" means exactly that.
void expect_same_entries(const std::vector<PrefEntry>& got, const std::vector<PrefEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key);
        // The stored types must agree before the values are read, because std::get<float> throws
        // when want holds another type.
        ASSERT_EQ(got[i].value.index(), want[i].value.index()) << got[i].key;
        if (const float* f = std::get_if<float>(&got[i].value)) {
            // Plain float equality would accept 0.0f for -0.0f, whose bit patterns are 0x00000000
            // and 0x80000000.
            EXPECT_EQ(std::bit_cast<uint32_t>(*f), std::bit_cast<uint32_t>(std::get<float>(want[i].value)))
                << got[i].key;
        } else {
            EXPECT_EQ(got[i].value, want[i].value) << got[i].key;
        }
    }
}

TEST(PrefJson, ExportThenImportGivesBackEveryValueExactly) {
    TempDir dir;
    const std::string json_file = dir.file("save.json");
    PrefStore source(":memory:");
    source.set_int("Coins", 10000);
    source.set_int("Debt", std::numeric_limits<int32_t>::min());
    source.set_float("Volume", 0.1f);
    source.set_float("Tiny", std::numeric_limits<float>::denorm_min());
    source.set_float("Max", std::numeric_limits<float>::max());
    source.set_float("NegZero", -0.0f);
    source.set_string("Name", "Ann \"the driver\"\n\xC3\xA9");
    std::string error;
    ASSERT_TRUE(source.export_json(json_file, error)) << error;

    // The file is the documented shape, with short numbers a person can edit.
    nlohmann::json doc = nlohmann::json::parse(prefs_test::read_bytes(json_file));
    EXPECT_EQ(doc["Coins"], nlohmann::json({{"int", 10000}}));
    EXPECT_EQ(doc["Name"]["string"], "Ann \"the driver\"\n\xC3\xA9");
    // As a double, 0.1f would print as 0.10000000149011612. Finding 0.1 directly before the line
    // end shows that the short form was written.
    EXPECT_NE(prefs_test::read_bytes(json_file).find("\"float\": 0.1\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(json_file + ".tmp"));

    PrefStore target(":memory:");
    target.set_int("Coins", 5);           // overwritten by the file
    target.set_string("Unrelated", "y");  // not in the file: kept
    ASSERT_TRUE(target.import_json(json_file, error)) << error;
    EXPECT_EQ(target.get_string("Unrelated"), "y");
    // The import kept this key, which source does not have, so it must go before the two entry
    // lists can match.
    target.delete_key("Unrelated");
    expect_same_entries(target.entries(), source.entries());
}

TEST(PrefJson, AMalformedFileIsRejectedWithOneLineAndChangesNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* error_mentions;
    };
    // The third field is a piece the error must contain, such as a position, a key or a reason.
    // The int limits are missed by one: 2147483648 against a maximum of 2147483647. 1e39 fits a
    // double but not a float, whose maximum is about 3.4e38. In the last case A and B are valid,
    // so an import that wrote entries as it read them would leave both behind.
    const Case cases[] = {
        {"not JSON", "{\"Coins\": {\"int\": 1},\n \"Level\" {\"int\": 2}}", "line 2"},
        {"empty file", "", "parse error"},
        {"NaN literal", R"({"Volume": {"float": NaN}})", "parse error"},
        {"number too large for any float", R"({"Volume": {"float": 1e999}})", "1e999"},
        {"float beyond the 32-bit range", R"({"Volume": {"float": 1e39}})", "Volume"},
        {"int above the 32-bit range", R"({"Coins": {"int": 2147483648}})", "Coins"},
        {"int below the 32-bit range", R"({"Coins": {"int": -2147483649}})", "Coins"},
        {"int with a fraction", R"({"Coins": {"int": 1.5}})", "whole number"},
        {"int written as text", R"({"Coins": {"int": "5"}})", "Coins"},
        {"string written as a number", R"({"Name": {"string": 5}})", "Name"},
        {"unknown type tag", R"({"Coins": {"long": 1}})", "long"},
        {"two type tags", R"({"Coins": {"int": 1, "float": 1.0}})", "Coins"},
        {"no type tag", R"({"Coins": {}})", "Coins"},
        {"bare value", R"({"Coins": 10})", "Coins"},
        {"top level is a list", R"([{"Coins": {"int": 1}}])", "top level"},
        {"key given twice", R"({"Coins": {"int": 1}, "Coins": {"int": 2}})", "twice"},
        {"tag given twice", R"({"Coins": {"int": 1, "int": 2}})", "twice"},
        {"nested too deeply", R"({"Coins": {"int": [[[[1]]]]}})", "nested"},
        {"good entries before a bad one", R"({"A": {"int": 1}, "B": {"string": "b"}, "C": {"int": true}})", "C"},
    };
    TempDir dir;
    const std::string json_file = dir.file("bad.json");
    PrefStore store(":memory:");
    store.set_int("Coins", 7);
    store.set_string("Name", "Ann");
    // One store serves the whole table, so a change left by an earlier case fails the comparison
    // too.
    const std::vector<PrefEntry> before = store.entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs_test::write_bytes(json_file, c.text);
        std::string error;
        EXPECT_FALSE(store.import_json(json_file, error));
        EXPECT_NE(error.find(c.error_mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // nlohmann puts a prefix containing this text on its exception messages, so they cannot be
        // passed on as they are.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        expect_same_entries(store.entries(), before);
    }
    std::string error;
    EXPECT_FALSE(store.import_json(dir.file("missing.json"), error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

// import_json has to join the scope open on the store instead of committing by itself. The scope
// ends without commit(), which takes back both imported keys, so Coins reads 1000 and not 400.
TEST(PrefJson, AnImportInsideAnAbandonedActionGoesWithIt) {
    TempDir dir;
    const std::string db = dir.file("prefs.db");
    const std::string json_file = dir.file("save.json");
    prefs_test::write_bytes(json_file, R"({"Coins": {"int": 400}, "OwnedCar3": {"int": 1}})");
    PrefStore store(db);
    store.set_int("Coins", 1000);
    {
        // Inside an action that is then abandoned, the import goes with it.
        PrefScope purchase(store);
        std::string error;
        ASSERT_TRUE(store.import_json(json_file, error)) << error;
    }
    PrefStore reopened(db);
    EXPECT_EQ(reopened.get_int("Coins"), 1000);
    EXPECT_FALSE(reopened.has_key("OwnedCar3"));
}

TEST(PrefJson, ExportRefusesTextThatIsNotUtf8AndLeavesNoFile) {
    TempDir dir;
    const std::string json_file = dir.file("save.json");
    PrefStore store(":memory:");
    // The byte 0xFF cannot occur in UTF-8, which JSON text requires. The export therefore fails as
    // a whole and names the key that holds it.
    store.set_string("Name", "bad \xff byte");
    std::string error;
    EXPECT_FALSE(store.export_json(json_file, error));
    EXPECT_NE(error.find("Name"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(json_file));
}

TEST(PrefJson, AnImportThatIsNotAFileOrIsTooLargeIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<std::string(const TempDir& dir)> source;
        const char* message;
    };
    // /dev/zero has no end, so the size limit must hold while reading and cannot rest on a file
    // size asked for beforehand.
    const Case cases[] = {
        {"a folder", [](const TempDir& d) { return d.file(""); }, "it is a folder"},
        {"an endless device", [](const TempDir&) { return std::string("/dev/zero"); }, "larger than 16 MiB"},
        {"a file just over the limit",
         [](const TempDir& d) {
             // Two braces and 16777215 spaces make 16777217 bytes, one more than 16 MiB. The
             // content is valid JSON, so its size is the sole reason to refuse it.
             prefs_test::write_bytes(d.file("big.json"), "{}" + std::string((16u << 20) - 1, ' '));
             return d.file("big.json");
         },
         "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PrefStore store(":memory:");
        store.set_int("Coins", 5);
        std::string error;
        EXPECT_FALSE(store.import_json(c.source(dir), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(store.entries().size(), 1u);
    }
}

TEST(PrefJson, AnExportReplacesOnlyTheRegularFileItNames) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const TempDir& dir)> make;  // sets up "out.json" and what lies around it
        bool written;
        // Successful cases leave this empty. Searching for an empty string returns 0, so the check
        // on the error text passes for them.
        const char* message = "";
    };
    const Case cases[] = {
        {"a new file", [](const TempDir&) {}, true},
        {"a file beside a stray temporary",
         [](const TempDir& d) {
             prefs_test::write_bytes(d.file("out.json"), "old");
             prefs_test::write_bytes(d.file("out.json.tmp"), "someone else's");
         },
         true},
        {"a link to a file in another folder",
         [](const TempDir& d) {
             fs::create_directory(d.file("saves"));
             prefs_test::write_bytes(d.file("saves/real.json"), "old");
             // The target is relative to the link's own folder. The export must write through to
             // saves/real.json and leave the link a link.
             fs::create_symlink("saves/real.json", d.file("out.json"));
         },
         true},
        {"a folder", [](const TempDir& d) { fs::create_directory(d.file("out.json")); }, false,
         "is not a regular file"},
        {"a pipe", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.file("out.json").c_str(), 0600), 0); }, false,
         "is not a regular file"},
        {"a link to a pipe",
         [](const TempDir& d) {
             // Opening a pipe for writing normally waits for a reader, and there is none here, so
             // the type has to be checked before such an open. The expected message names the
             // pipe, not the link leading to it.
             ASSERT_EQ(mkfifo(d.file("pipe").c_str(), 0600), 0);
             fs::create_symlink("pipe", d.file("out.json"));
         },
         false, "pipe\" is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        const std::string out = dir.file("out.json");
        const bool was_link = fs::is_symlink(out);
        auto listing = [&] {
            std::vector<std::string> names;
            // Directory iteration has no set order, hence the sort. Subfolders are included, so a
            // temporary left in saves would show up too.
            for (const auto& e : fs::recursive_directory_iterator(dir.file(""))) names.push_back(e.path().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = listing();

        PrefStore store(":memory:");
        store.set_int("Coins", 5);
        std::string error;
        EXPECT_EQ(store.export_json(out, error), c.written) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Nothing beside the target is left or consumed.
        std::vector<std::string> expected = before;
        // The target's name is added only if it was absent before. Otherwise the names must be
        // unchanged, which also means the stray out.json.tmp is still there.
        if (c.written && std::find(before.begin(), before.end(), out) == before.end()) expected.push_back(out);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listing(), expected);
        EXPECT_EQ(fs::is_symlink(out), was_link);
        if (c.written) {
            // Reading through the same path shows, in the link case, that the new content reached
            // the file behind the link.
            PrefStore back(":memory:");
            EXPECT_TRUE(back.import_json(out, error)) << error;
            EXPECT_EQ(back.get_int("Coins"), 5);
        }
    }
}

}  // namespace
}  // namespace engine
