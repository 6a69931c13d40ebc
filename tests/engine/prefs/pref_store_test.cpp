/*
 * Tests PrefStore and PrefScope: typed values, key rules, actions kept whole or dropped, disk
 * failures, and files that are damaged, foreign, unreadable or read-only. The file tests mostly
 * follow one path: build a file in a temporary folder, change it through plain sqlite3, raw bytes
 * or mode bits, open a PrefStore on it, then compare its saving state, the captured log and the
 * bytes on disk. Where a store sits in inner braces, it is closed there, so that the checks after
 * it see what really reached the file.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/prefs/pref_text.h"
#include "prefs_test_support.h"

namespace engine {
namespace {

using prefs_test::FaultyDisk;
using prefs_test::TempDir;

// A missing key is not an error: the read gives zero, an empty string or the caller's fallback,
// and last_error stays empty. ":memory:" is SQLite's name for a database without a file.
TEST(PrefStore, MissingKeysReadAsZeroOrTheFallback) {
    PrefStore store(":memory:");
    EXPECT_EQ(store.get_int("Coins"), 0);
    EXPECT_EQ(store.get_float("Volume"), 0.0f);
    EXPECT_EQ(store.get_string("Name"), "");
    EXPECT_EQ(store.get_int("Coins", 7), 7);
    EXPECT_EQ(store.get_float("Volume", 0.5f), 0.5f);
    EXPECT_EQ(store.get_string("Name", "Guest"), "Guest");
    EXPECT_FALSE(store.has_key("Coins"));
    EXPECT_FALSE(store.type_of("Coins"));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.last_error().empty());
}

TEST(PrefStore, EveryValueRoundTripsExactlyAndSurvivesReopening) {
    const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // 0.1f and 1.0f / 3.0f have no exact binary value, and denorm_min and the two maxima sit at
    // the ends of the range. 16777217 is 2^24 + 1, which a float cannot hold, so that literal is
    // already 16777216 when it is stored.
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            16777217.0f};
    // The string with a zero byte needs its length of 10 (3 letters, the zero, 6 letters); without
    // it std::string would stop after "nul". The last string is SQL text that must come back as
    // plain data.
    const std::string strings[] = {"", "Ann", "caf\xC3\xA9 \xF0\x9F\x9A\x97", std::string("nul\0inside", 10),
                                   "'); DROP TABLE prefs; --"};
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    // Keys come out as int "0' and so on, with a space and both kinds of quote, so key text pasted
    // into an SQL statement would break it.
    auto key = [](const char* kind, std::size_t i) { return std::string(kind) + " \"" + std::to_string(i) + "'"; };
    // Runs twice: on the store that wrote the values, then on a second store that has nothing but
    // the file to read from.
    auto check = [&](const PrefStore& store) {
        for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store.get_int(key("int", i)), ints[i]) << i;
        for (std::size_t i = 0; i < std::size(floats); ++i) {
            // Bit patterns, so -0.0 and the last bit of every float are checked too.
            EXPECT_EQ(std::bit_cast<uint32_t>(store.get_float(key("float", i))), std::bit_cast<uint32_t>(floats[i]))
                << i;
            EXPECT_EQ(store.type_of(key("float", i)), PrefType::Float);
        }
        for (std::size_t i = 0; i < std::size(strings); ++i)
            EXPECT_EQ(store.get_string(key("str", i)), strings[i]) << i;
        EXPECT_EQ(store.type_of(key("int", 0)), PrefType::Int);
        EXPECT_EQ(store.type_of(key("str", 0)), PrefType::String);
    };
    {
        PrefStore store(file);
        for (std::size_t i = 0; i < std::size(ints); ++i) store.set_int(key("int", i), ints[i]);
        for (std::size_t i = 0; i < std::size(floats); ++i) store.set_float(key("float", i), floats[i]);
        for (std::size_t i = 0; i < std::size(strings); ++i) store.set_string(key("str", i), strings[i]);
        EXPECT_TRUE(store.last_error().empty()) << store.last_error();
        check(store);
    }
    PrefStore reopened(file);
    check(reopened);
    // 4 ints, 7 floats and 5 strings make 16 entries. A different count would mean that two keys
    // were merged or that an extra row was written.
    EXPECT_EQ(reopened.entries().size(), std::size(ints) + std::size(floats) + std::size(strings));
}

TEST(PrefStore, ReadingAsAnotherTypeConvertsNumbersAndStringsReadAsZero) {
    PrefStore store(":memory:");
    store.set_int("Coins", 42);
    store.set_float("Speed", -3.9f);
    store.set_float("Huge", 1e20f);
    store.set_string("Name", "12");
    EXPECT_EQ(store.get_float("Coins"), 42.0f);
    EXPECT_EQ(store.get_int("Speed"), -3);                                  // truncated like a cast
    EXPECT_EQ(store.get_int("Huge"), std::numeric_limits<int32_t>::max());  // saturated, not undefined
    // The key exists, so the fallback 5 is not used: a string read as a number gives 0. The other
    // way round differs, as a number read as a string gives the caller's fallback.
    EXPECT_EQ(store.get_int("Name", 5), 0);
    EXPECT_EQ(store.get_float("Name", 5.0f), 0.0f);
    EXPECT_EQ(store.get_string("Coins", "none"), "none");

    // Writing a key with another type replaces its type as well.
    store.set_string("Coins", "many");
    EXPECT_EQ(store.type_of("Coins"), PrefType::String);
    EXPECT_EQ(store.get_int("Coins"), 0);
}

// A refused write leaves the 0.5 in place, sets last_error and logs a line that names the key. NaN
// and infinity are both tried, since a test for one does not catch the other.
TEST(PrefStore, NonFiniteFloatsAreRefusedAndTheOldValueKept) {
    PrefStore store(":memory:");
    store.set_float("Volume", 0.5f);
    log::Capture capture;
    capture.silence(true);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        store.set_float("Volume", bad);
        EXPECT_EQ(store.get_float("Volume"), 0.5f);
        EXPECT_FALSE(store.last_error().empty());
    }
    EXPECT_TRUE(capture.contains("Volume"));
}

// Opens one file three times: the first store deletes a single key, the second finds it gone and
// clears the rest, and the third finds nothing left.
TEST(PrefStore, DeletingOneKeyOrAllKeysLastsAcrossReopening) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        PrefStore store(file);
        store.set_int("Coins", 10);
        store.set_int("Level", 3);
        store.set_string("Name", "Ann");
        store.delete_key("Level");
        store.delete_key("NeverSet");  // deleting a missing key is harmless
        EXPECT_TRUE(store.last_error().empty());
    }
    {
        PrefStore store(file);
        EXPECT_FALSE(store.has_key("Level"));
        EXPECT_EQ(store.get_int("Coins"), 10);
        EXPECT_EQ(store.get_string("Name"), "Ann");
        store.delete_all();
    }
    PrefStore store(file);
    EXPECT_TRUE(store.entries().empty());
    store.set_int("Coins", 1);  // still a working store after delete_all
    EXPECT_EQ(store.get_int("Coins"), 1);
}

// The order goes by byte value and not by alphabet: 'C' is 67, 'a' is 97 and 'b' is 98, so the
// capital comes first. The keys are written as b, C, a, so plain insertion order would fail here.
TEST(PrefStore, EntriesAreSortedByKey) {
    PrefStore store(":memory:");
    store.set_int("b", 2);
    store.set_string("C", "x");
    store.set_float("a", 1.5f);
    std::vector<PrefEntry> list = store.entries();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, "C");
    EXPECT_EQ(list[1].key, "a");
    EXPECT_EQ(std::get<float>(list[1].value), 1.5f);
    EXPECT_EQ(list[2].key, "b");
    EXPECT_EQ(std::get<int32_t>(list[2].value), 2);
}

// ---------------------------------------------------------------------------------------------
// Files that are not a valid store

void make_sqlite_file(const std::string& file, const char* sql) {
    // Builds the file with plain sqlite3, so a test can have tables and rows that PrefStore did
    // not make. An ASSERT in a void helper returns from the helper only: the failure is recorded,
    // but the calling test goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(PrefStore, AFileThatIsNotAStoreIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;
        bool with_journal = false;  // a stray "-wal" beside the file, which must move with it
    };
    // An empty file is on the list only because a journal lies beside it. Without one it counts as
    // a fresh store, as AnEmptyFileIsAFreshStoreNotACorruptOne shows.
    const Case cases[] = {
        {"garbage bytes", [](const std::string& f) { prefs_test::write_bytes(f, std::string(3000, '\x5a')); }, true},
        {"truncated header", [](const std::string& f) { prefs_test::write_bytes(f, "SQLite format 3"); }, true},
        {"empty file with a journal", [](const std::string& f) { prefs_test::write_bytes(f, ""); }, true},
        {"another program's database",
         [](const std::string& f) { make_sqlite_file(f, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
        {"prefs table with other columns",
         [](const std::string& f) { make_sqlite_file(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)"); }},
        {"prefs table with another check",
         [](const std::string& f) {
             // The columns are those of kPrefsTable below, but the check lists 1, 1, 2 where that
             // one has 0, 1, 2. Looking at the columns alone would not tell the two tables apart.
             make_sqlite_file(f,
                              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN "
                              "(1, 1, 2)), value) WITHOUT ROWID");
         }},
        {"a value that does not match its type",
         [](const std::string& f) {
             // Type 0 marks an int, as the rows with Coins 5 elsewhere show, and this row holds
             // text under it.
             make_sqlite_file(f,
                              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
                              " WITHOUT ROWID; INSERT INTO prefs VALUES ('Coins', 0, 'lots')");
         }},
        {"damaged page",
         [](const std::string& f) {
             make_sqlite_file(f,
                              "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
                              " WITHOUT ROWID; INSERT INTO prefs VALUES ('Coins', 0, 5)");
             // SQLite counts pages from 1, so with pages of 4096 bytes page 2 begins at offset
             // 4096.
             std::string bytes = prefs_test::read_bytes(f);
             // Page 2 holds the table's rows; overwrite its b-tree header.
             for (std::size_t i = 4096; i < 4096 + 16 && i < bytes.size(); ++i) bytes[i] = '\xff';
             prefs_test::write_bytes(f, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        c.make(file);
        if (c.with_journal) prefs_test::write_bytes(file + "-wal", "journal of the old file");
        // The first free number is taken.
        prefs_test::write_bytes(file + ".corrupt-1", "an earlier bad file");
        // Read before PrefStore opens the file, because opening moves it aside and puts a fresh
        // store in its place.
        const std::string old_bytes = prefs_test::read_bytes(file);
        const std::string aside = file + ".corrupt-2";

        log::Capture capture;
        capture.silence(true);
        {
            PrefStore store(file);
            EXPECT_TRUE(store.last_error().empty()) << store.last_error();
            EXPECT_FALSE(store.has_key("Coins"));
            store.set_int("Coins", 25);
            EXPECT_EQ(store.get_int("Coins"), 25);
        }
        EXPECT_EQ(prefs_test::read_bytes(aside), old_bytes);
        // SQLite finds a journal by the database's name plus "-wal", so the pair must still have
        // matching names after the move, or the old data could not be opened together.
        if (c.with_journal) {
            EXPECT_EQ(prefs_test::read_bytes(aside + "-wal"), "journal of the old file");
        }
        EXPECT_EQ(prefs_test::read_bytes(file + ".corrupt-1"), "an earlier bad file");
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0];
        // The closing quote matters: the name of the copy begins with the same path, so without
        // the quote a line that names only the copy would pass.
        EXPECT_NE(line.find(file + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(aside), std::string::npos) << line;

        // The fresh store is a real one: it reopens without being set aside again.
        capture.clear();
        PrefStore reopened(file);
        EXPECT_EQ(reopened.get_int("Coins"), 25);
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-3"));
    }
}

// SQLite takes a file of zero bytes for an empty database. There is no data in it to rescue, so
// nothing is set aside and nothing is logged.
TEST(PrefStore, AnEmptyFileIsAFreshStoreNotACorruptOne) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    prefs_test::write_bytes(file, "");
    log::Capture capture;
    PrefStore store(file);
    store.set_int("Coins", 1);
    EXPECT_EQ(store.get_int("Coins"), 1);
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-1"));
    EXPECT_TRUE(capture.lines().empty());
}

TEST(PrefStore, AFolderThatCannotHoldTheFileLeavesAWorkingUnsavedStore) {
    TempDir dir;
    const std::string file = dir.file("missing-folder/prefs.db");
    log::Capture capture;
    capture.silence(true);
    PrefStore store(file);
    // Nothing, because there is no file whose contents could be copied. A file that can be read
    // but not written gives CopyOfFile instead, as the tests below show.
    EXPECT_EQ(store.saving(), PrefStore::Saving::Nothing);
    EXPECT_NE(store.not_saved_reason().find("missing-folder"), std::string::npos) << store.not_saved_reason();
    EXPECT_TRUE(capture.contains("missing-folder"));
    store.set_int("Coins", 3);  // the session still plays
    EXPECT_EQ(store.get_int("Coins"), 3);
    // Opening a store must not create the folder on its own.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));
}

// A store as a crash leaves it: `sql` committed to the journal beside `file`, not yet merged.
void make_store_with_pending_journal(const std::string& file, const char* sql) {
    // The database is built under a second name and copied while its connection is still open.
    // Closing the last connection would merge the journal into the database and delete it, and
    // then no pending journal would be left to copy.
    const std::string live = file + ".live";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    // With the automatic checkpoint off, commits stay in the "-wal" file however large it grows.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    prefs_test::write_bytes(file, prefs_test::read_bytes(live));
    prefs_test::write_bytes(file + "-wal", prefs_test::read_bytes(live + "-wal"));
    sqlite3_close(db);
    std::filesystem::remove(live);
}

// The table for rows that tests insert through plain sqlite3.
// AStoreWhoseJournalCannotBeWrittenOpensAsACopyAndSaysSoAtStart needs PrefStore to accept it as a
// valid store, so its text must stay in step with the table that PrefStore expects.
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN (0, 1, 2)), value)"
    " WITHOUT ROWID;";

// Every store the game cannot simply use, and what becomes of the player's data.
TEST(PrefStore, BadStoresKeepThePlayersDataAndSayWhy) {
    // SetAside: the file moves to ".corrupt-1" and a fresh store that saves takes its place.
    // ReadOnlyCopy: the values are read, and the session works on a copy that is not written back.
    // Untouched: nothing can be read, so the session starts empty and unsaved, and the path stays
    // as it is.
    enum class Outcome { SetAside, ReadOnlyCopy, Untouched };
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;
        Outcome outcome;
        const char* message;
        bool file_modes = false;  // mode bits bind even a root test run
        bool full_disk = false;
    };
    auto good_store = [](const std::string& f) {
        PrefStore store(f);
        store.set_int("Coins", 5);
    };
    const Case cases[] = {
        {"unreadable file",
         [&](const std::string& f) {
             good_store(f);
             std::filesystem::permissions(f, std::filesystem::perms::none);
         },
         Outcome::Untouched, "cannot read it (Permission denied); it is left as it is", true},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }, Outcome::Untouched,
         "cannot read it (it is a folder)"},
        {"read-only file",
         [&](const std::string& f) {
             good_store(f);
             std::filesystem::permissions(f, std::filesystem::perms::owner_read);
         },
         Outcome::ReadOnlyCopy, "cannot write to it", true},
        {"read-only folder",
         [&](const std::string& f) {
             good_store(f);
             // The folder keeps read and exec, so the file in it can still be opened. Without
             // write, SQLite cannot create a journal beside it, although the file's own mode would
             // allow writing.
             std::filesystem::permissions(std::filesystem::path(f).parent_path(),
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         Outcome::ReadOnlyCopy, "cannot write to it", true},
        {"full disk", good_store, Outcome::ReadOnlyCopy, "cannot write to it", false, true},
        {"damaged with an empty schema",
         [](const std::string& f) {
             // Rows dropped to the free list, then the free list's first page overwritten.
             make_sqlite_file(f,
                              "CREATE TABLE t (x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                              "WHERE i < 400) INSERT INTO t SELECT randomblob(100) FROM c; DROP TABLE t");
             std::string bytes = prefs_test::read_bytes(f);
             // The header stores the first free-list page as a big-endian number in bytes 32 to
             // 35, and the low two bytes are enough for a file this small. Pages count from 1, so
             // page 5 would start at 4 * 4096 = 16384. A value of 0 would mean that there is no
             // free list, which the assertion rules out.
             const uint32_t trunk = static_cast<unsigned char>(bytes[34]) << 8 | static_cast<unsigned char>(bytes[35]);
             ASSERT_GT(trunk, 1u);
             for (std::size_t i = 0; i < 8; ++i) bytes[std::size_t{trunk - 1} * 4096 + i] = '\xff';
             prefs_test::write_bytes(f, bytes);
         },
         Outcome::SetAside, "it is damaged"},
        {"unsupported schema format",
         [&](const std::string& f) {
             good_store(f);
             std::string bytes = prefs_test::read_bytes(f);
             bytes[47] = 9;  // schema format number, 1 to 4 are defined
             prefs_test::write_bytes(f, bytes);
         },
         Outcome::SetAside, "unsupported file format"},
        {"wrong row with unmerged writes in its journal",
         [](const std::string& f) {
             // The table and its wrong row are committed to the journal and not merged into the
             // main file, so setting aside the main file alone would lose them.
             make_store_with_pending_journal(
                 f, (std::string(kPrefsTable) + "INSERT INTO prefs VALUES ('Coins', 0, 'lots')").c_str());
         },
         Outcome::SetAside, "wrong type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        c.make(file);
        // False for the folder case, which has no bytes to compare before and after.
        const bool is_file = std::filesystem::is_regular_file(file);
        std::string old_bytes;
        std::string old_journal;
        {
            // Declared outside the store and filled in only after the old bytes are read. The
            // store is destroyed before it, so the mode bits still bind while the store closes;
            // they stop doing so at the end of this block.
            std::optional<prefs_test::FileModesApply> modes;
            if (is_file) {
                // Read with the modes still overridden: the test must see even an unreadable file.
                old_bytes = prefs_test::read_bytes(file);
                old_journal = prefs_test::read_bytes(file + "-wal");
            }
            if (c.file_modes) modes.emplace();
            // Also outlives the store, so closing meets the same full disk as opening did. The
            // reopening further down happens after the fault is gone.
            std::optional<FaultyDisk> disk;
            if (c.full_disk) {
                disk.emplace();
                disk->set(FaultyDisk::Fault::DiskFull);
            }
            log::Capture capture;
            capture.silence(true);
            PrefStore store(file);
            // The problem is told once, at opening. This is an assertion because the next line
            // reads the first log line.
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_NE(capture.lines()[0].find(c.message), std::string::npos) << capture.lines()[0];
            const PrefStore::Saving expected_saving = c.outcome == Outcome::SetAside ? PrefStore::Saving::File
                                                      : c.outcome == Outcome::ReadOnlyCopy
                                                          ? PrefStore::Saving::CopyOfFile
                                                          : PrefStore::Saving::Nothing;
            EXPECT_EQ(store.saving(), expected_saving);
            // A session on a copy still shows the saved 5. The stores set aside in this table hold
            // no Coins value that can be recovered, so they start at 0, as do the ones that cannot
            // be read.
            EXPECT_EQ(store.get_int("Coins"), c.outcome == Outcome::ReadOnlyCopy ? 5 : 0);
            // The session plays on; only a fresh store keeps what it writes.
            store.set_int("Coins", 7);
            EXPECT_EQ(store.get_int("Coins"), 7);
            EXPECT_TRUE(store.last_error().empty()) << store.last_error();
            // Writing in a session that is not saved is no error and adds no log line: the player
            // was already told at opening.
            EXPECT_EQ(capture.lines().size(), 1u);
        }
        // Gives the owner full rights on the folder again after the read-only folder case, so the
        // checks below can open and look up files in it as usual.
        std::filesystem::permissions(dir.file(""), std::filesystem::perms::owner_all);
        if (c.outcome == Outcome::SetAside) {
            EXPECT_EQ(prefs_test::read_bytes(file + ".corrupt-1"), old_bytes);
            // Empty when the case left no journal, and then there is nothing that should have
            // moved.
            if (!old_journal.empty()) {
                EXPECT_EQ(prefs_test::read_bytes(file + ".corrupt-1-wal"), old_journal);
            }
            EXPECT_EQ(PrefStore(file).get_int("Coins"), 7);
        } else {
            EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-1"));
            if (is_file) {
                EXPECT_EQ(prefs_test::read_bytes(file), old_bytes);
                // The unreadable case left the file with no mode bits at all. For a ReadOnlyCopy
                // case the file must still give 5 and not the 7 written in the session, which
                // shows that writes to the copy stayed off the original.
                std::filesystem::permissions(file, std::filesystem::perms::owner_read);
                if (c.outcome == Outcome::ReadOnlyCopy) {
                    EXPECT_EQ(PrefStore(file).get_int("Coins"), 5);
                }
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(file));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Scopes: one player action is kept whole or not at all

TEST(PrefScope, AnActionIsKeptWholeOrNotAtAll) {
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> action;
        bool kept;
    };
    // Two writes that belong together: paying and getting the car. The loop below sets Coins to
    // 1000 first, so the file must end with either 400 and the car or 1000 and no car, and not
    // with a mix.
    auto buy = [](PrefStore& s) {
        s.set_int("Coins", 400);
        s.set_int("OwnedCar3", 1);
    };
    const Case cases[] = {
        {"committed",
         [&](PrefStore& s) {
             PrefScope scope(s);
             buy(s);
             EXPECT_TRUE(scope.commit());
         },
         true},
        {"abandoned",
         [&](PrefStore& s) {
             // A scope that ends without commit() drops its writes, so an early return in the
             // middle of an action leaves the store as it was.
             PrefScope scope(s);
             buy(s);
         },
         false},
        {"inner committed, outer abandoned",
         [&](PrefStore& s) {
             PrefScope outer(s);
             {
                 // An inner commit returns true but saves nothing by itself. When the outer scope
                 // ends without a commit, the purchase goes with it.
                 PrefScope inner(s);
                 buy(s);
                 EXPECT_TRUE(inner.commit()) << "only the outermost scope knows";
             }
         },
         false},
        {"inner abandoned, outer committed",
         [&](PrefStore& s) {
             PrefScope outer(s);
             s.set_int("Coins", 400);
             {
                 // Ending an inner scope without a commit spoils the whole action. The outer
                 // commit must then return false and drop Coins 400 too, although that was written
                 // before the inner scope began.
                 PrefScope inner(s);
                 s.set_int("OwnedCar3", 1);
             }
             EXPECT_FALSE(outer.commit());
         },
         false},
        {"a refused write inside",
         [&](PrefStore& s) {
             PrefScope scope(s);
             buy(s);
             // The two writes of buy() are good, but this NaN is refused, so the commit fails and
             // takes them back as well.
             s.set_float("Paint", std::nanf(""));
             EXPECT_FALSE(scope.commit());
         },
         false},
        {"delete_all then abandoned",
         [&](PrefStore& s) {
             // Clearing the store is part of the action like any other write, so Coins must be
             // back at 1000 once the scope is abandoned.
             PrefScope scope(s);
             s.delete_all();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        log::Capture capture;
        capture.silence(true);
        {
            PrefStore store(file);
            store.set_int("Coins", 1000);
            c.action(store);
            // Plain writes after the action are their own transactions again.
            store.set_int("AfterAction", 1);
        }
        // Read through a new store, so the values come from the file and not from the store that
        // ran the action.
        PrefStore reopened(file);
        EXPECT_EQ(reopened.get_int("Coins"), c.kept ? 400 : 1000);
        EXPECT_EQ(reopened.has_key("OwnedCar3"), c.kept);
        EXPECT_EQ(reopened.get_int("AfterAction"), 1);
    }
}

// Two stores are open on the same file. What is written inside the scope can be read by the store
// that owns the scope, while the other one must not see it until the commit.
TEST(PrefScope, AnOpenActionIsInvisibleToOtherReadersUntilCommitted) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    PrefStore game(file);
    PrefStore tool(file);
    PrefScope scope(game);
    game.set_int("Coins", 400);
    EXPECT_EQ(game.get_int("Coins"), 400);  // the action sees its own writes
    EXPECT_FALSE(tool.has_key("Coins"));
    EXPECT_TRUE(scope.commit());
    // This store was opened before the write and sees 400 without being reopened.
    EXPECT_EQ(tool.get_int("Coins"), 400);
}

// ---------------------------------------------------------------------------------------------
// Disk failures

TEST(PrefStore, AFailingDiskKeepsTheLastCommittedStateAndSaysSo) {
    // Pairs each fault with the sentence the player must get. A failed write and a failed sync are
    // the same thing to the player, so they share one.
    const std::pair<FaultyDisk::Fault, const char*> faults[] = {
        {FaultyDisk::Fault::DiskFull, "Could not save: the disk is full"},
        {FaultyDisk::Fault::WriteFails, "Could not save: the disk failed to write"},
        {FaultyDisk::Fault::SyncFails, "Could not save: the disk failed to write"},
    };
    for (const auto& [fault, told] : faults) {
        SCOPED_TRACE(told);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        FaultyDisk disk;
        log::Capture capture;
        capture.silence(true);
        {
            PrefStore store(file);
            store.set_int("Coins", 100);
            // Coins 100 is already saved at this point. It is the state that the failed writes
            // below must fall back to, both in this store and after reopening.
            disk.set(fault);

            store.set_int("Coins", 200);
            // The failed 200 must not show even in this session: a read answers with what was
            // saved, so the game cannot go on with a value that would be gone at the next start.
            EXPECT_EQ(store.get_int("Coins"), 100);
            EXPECT_FALSE(store.last_error().empty());
            EXPECT_TRUE(capture.contains("Coins"));

            {
                PrefScope purchase(store);
                store.set_int("Coins", 0);
                store.set_int("OwnedCar3", 1);
                // The writes in the scope fail or cannot be committed, so the commit has to report
                // it: the caller learns here that the car was not bought.
                EXPECT_FALSE(purchase.commit());
            }
            EXPECT_EQ(store.get_int("Coins"), 100);
            EXPECT_FALSE(store.has_key("OwnedCar3"));
            EXPECT_FALSE(store.last_error().empty());
            EXPECT_EQ(capture.lines().size(), 1u) << "a run of failures is told once";
            EXPECT_EQ(store.failure_for_player(), told);

            // The same store recovers without reopening: the next good write is saved and clears
            // last_error.
            disk.set(FaultyDisk::Fault::None);
            store.set_int("Level", 2);
            EXPECT_TRUE(store.last_error().empty()) << store.last_error();
        }
        PrefStore reopened(file);
        // Neither the 200 nor the 0 of the purchase reached the file, while Level, written after
        // the disk recovered, did.
        EXPECT_EQ(reopened.get_int("Coins"), 100);
        EXPECT_FALSE(reopened.has_key("OwnedCar3"));
        EXPECT_EQ(reopened.get_int("Level"), 2);
    }
}

// The failure strikes in the middle of an action and is over before the action ends. The writes
// before it, the one that failed and the one after it must all be missing from the file.
TEST(PrefStore, ADiskFailurePartWayThroughAnActionDropsTheRestOfIt) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    FaultyDisk disk;
    log::Capture capture;
    capture.silence(true);
    {
        PrefStore store(file);
        store.set_int("Coins", 1000);
        PrefScope purchase(store);
        store.set_int("Coins", 400);
        // The fault covers the large Replay write alone, 8 << 20 bytes or 8 MiB. The disk works
        // again before the next write, so if that one is dropped, it is because of the failed
        // action and not because of the disk.
        disk.set(FaultyDisk::Fault::WriteFails);
        // Too big for the page cache, so it reaches the disk before the action ends; SQLite
        // gives up the whole transaction when that write fails.
        store.set_string("Replay", std::string(8 << 20, 'r'));
        disk.set(FaultyDisk::Fault::None);
        // After rolling back a transaction SQLite returns to autocommit, where this write would be
        // saved alone and give the player a car that was not paid for. The scope therefore has to
        // remember the failure until it ends.
        store.set_int("OwnedCar3", 1);  // must not slip through as a write of its own
        EXPECT_FALSE(purchase.commit());
        EXPECT_FALSE(store.last_error().empty());
    }
    PrefStore reopened(file);
    EXPECT_EQ(reopened.get_int("Coins"), 1000);
    EXPECT_FALSE(reopened.has_key("OwnedCar3"));
    EXPECT_FALSE(reopened.has_key("Replay"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// ---------------------------------------------------------------------------------------------
// A damaged store keeps what can be read

constexpr int kSavedRows = 472;

// A store the game wrote: 472 rows of every type, Coins among them.
void make_saved_game(const std::string& file) {
    PrefStore store(file);
    // One scope makes all the rows a single transaction instead of one for each row.
    PrefScope all(store);
    store.set_int("Coins", 10100);
    // 472 - 3 = 469 rows, Stars1000 to Stars1468, with values from 0 to 3; the other three are
    // Coins, MVolume and Name. Starting at 1000 keeps these keys equally long, so their byte order
    // is also their number order.
    for (int i = 0; i < kSavedRows - 3; ++i) store.set_int("Stars" + std::to_string(1000 + i), i % 4);
    store.set_float("MVolume", 0.5f);
    store.set_string("Name", "Ann");
    ASSERT_TRUE(all.commit());
}

// Changes a store through a connection of its own, past the checks that PrefStore makes on keys
// and values. As in make_sqlite_file, a failure here is recorded but does not stop the calling
// test.
void run_sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Each damage found from outside, the rows that must survive it and the one line logged.
TEST(PrefStore, ADamagedStoreKeepsEveryRowThatCanBeReadAndSetsTheDamagedCopyAside) {
    struct Case {
        const char* damage;
        std::function<void(const std::string& file)> apply;
        const char* reason;  // in the log line
        int lost;            // rows that cannot come back; -1: a page's worth, whatever it held
        bool coins_survive;
    };
    // The lost column counts against the 472 saved rows. An index, a trigger, a foreign table or
    // an added row with a bad key costs none of them, so it is 0 there, although the file is still
    // set aside. A Coins value out of range costs that one row.
    const Case cases[] = {
        {"Coins out of the 32-bit range",
         [](const std::string& f) { run_sql(f, "UPDATE prefs SET value = 99999999999 WHERE key = 'Coins'"); },
         "key \"Coins\" holds a value of the wrong type", 1, false},
        {"an extra index", [](const std::string& f) { run_sql(f, "CREATE INDEX by_value ON prefs (value)"); },
         "it holds other data", 0, true},
        {"a trigger",
         [](const std::string& f) {
             run_sql(f, "CREATE TRIGGER no_saves BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         "it holds other data", 0, true},
        {"another program's table beside ours", [](const std::string& f) { run_sql(f, "CREATE TABLE t (x)"); },
         "it holds other data", 0, true},
        {"a key with an escape sequence",
         [](const std::string& f) { run_sql(f, "INSERT INTO prefs VALUES (char(27) || '[31mRed', 0, 1)"); },
         "the key holds a control character", 0, true},
        {"one scribbled page of rows",
         [](const std::string& f) {
             // The last of the four pages runs from 3 * 4096 = 12288 to 16384. The size is
             // asserted because another number of rows or longer keys would change the page
             // layout, and the scribble would then hit something else. Coins survives because it
             // sorts before the Stars keys and so lies in the first leaf.
             std::string bytes = prefs_test::read_bytes(f);
             // The schema, the table's root and two leaves: the last leaf is scribbled over.
             ASSERT_EQ(bytes.size(), 4u * 4096);
             for (std::size_t i = std::size_t{3} * 4096; i < std::size_t{4} * 4096; ++i)
                 bytes[i] = static_cast<char>(i * 7);
             prefs_test::write_bytes(f, bytes);
         },
         "database disk image is malformed", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        make_saved_game(file);
        PrefStore before(file);
        // Read before the damage, so that the rows that survive can be compared with the saved
        // ones in key, type and value.
        const std::vector<PrefEntry> saved = before.entries();
        ASSERT_EQ(saved.size(), static_cast<std::size_t>(kSavedRows));
        c.apply(file);
        // Read after the damage and before the store opens: this is what the copy set aside must
        // match.
        const std::string damaged = prefs_test::read_bytes(file);

        log::Capture capture;
        capture.silence(true);
        {
            PrefStore store(file);
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_NE(capture.lines()[0].find(c.reason), std::string::npos) << capture.lines()[0];
            EXPECT_EQ(store.saving(), PrefStore::Saving::File);
            const std::vector<PrefEntry> kept = store.entries();
            if (c.lost >= 0) {
                EXPECT_EQ(kept.size(), saved.size() - static_cast<std::size_t>(c.lost));
            } else {
                // 472 / 3 is 157 in whole numbers, so at least 158 rows must come back. The exact
                // number depends on how SQLite spread the rows over the two leaves.
                EXPECT_GT(kept.size(), saved.size() / 3) << "only the rows of the damaged page are lost";
                EXPECT_LT(kept.size(), saved.size());
            }
            std::size_t matching = 0;
            // Each comparison adds 0 or 1. Keys are unique within a list, so a kept row can match
            // one saved row at most, and the total equals the number of kept rows only if all of
            // them are unchanged.
            for (const PrefEntry& e : kept) {
                for (const PrefEntry& s : saved) matching += s.key == e.key && s.value == e.value;
            }
            EXPECT_EQ(matching, kept.size()) << "every row kept is the row that was saved";
            EXPECT_EQ(store.get_int("Coins"), c.coins_survive ? 10100 : 0);
            const std::string& notice = store.notice_for_player();
            // The notice gives the number of rows that were kept, for example 471 when Coins alone
            // is lost, and also says where the damaged copy is.
            EXPECT_NE(notice.find("Your saved game was damaged: the " + std::to_string(kept.size()) + " entries"),
                      std::string::npos)
                << notice;
            EXPECT_NE(notice.find(file + ".corrupt-1"), std::string::npos) << notice;
            store.set_int("Coins", 7);  // and it saves again
        }
        EXPECT_EQ(prefs_test::read_bytes(file + ".corrupt-1"), damaged) << "set aside byte for byte";
        capture.clear();
        PrefStore reopened(file);
        EXPECT_EQ(reopened.get_int("Coins"), 7);
        EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
        // The notice belongs to the session that did the rescue. The next opening finds a sound
        // file and has nothing to tell.
        EXPECT_TRUE(reopened.notice_for_player().empty());
        EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-2"));
    }
}

// The tools read a damaged store as far as it goes and never touch the file: only the game
// sets a store aside.
TEST(PrefStore, OpeningToReadNeverChangesTheFile) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    make_saved_game(file);
    run_sql(file, "UPDATE prefs SET value = 99999999999 WHERE key = 'Coins'");
    const std::string damaged = prefs_test::read_bytes(file);
    log::Capture capture;
    capture.silence(true);
    {
        // With read access the damaged store is neither set aside nor replaced: the 471 readable
        // rows are served from a copy, and the file keeps its bad row.
        PrefStore store(file, PrefStore::Access::Read);
        EXPECT_EQ(store.saving(), PrefStore::Saving::CopyOfFile);
        EXPECT_EQ(store.entries().size(), static_cast<std::size_t>(kSavedRows - 1));
        EXPECT_EQ(store.get_string("Name"), "Ann");
    }
    EXPECT_EQ(prefs_test::read_bytes(file), damaged);
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-1"));

    // A store that is not there is not made.
    PrefStore missing(dir.file("none.db"), PrefStore::Access::Read);
    EXPECT_EQ(missing.get_int("Coins"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.db")));
}

// A journal or shared-memory file the game may not write: every save would fail, so the
// session knows at start and plays with a copy.
TEST(PrefStore, AStoreWhoseJournalCannotBeWrittenOpensAsACopyAndSaysSoAtStart) {
    // The two files SQLite keeps beside a database in WAL mode: the journal and the shared-memory
    // index to it. Each round takes the write permission from one of them.
    for (const char* sidecar : {"-wal", "-shm"}) {
        SCOPED_TRACE(sidecar);
        TempDir dir;
        const std::string file = dir.file("prefs.db");
        const std::string live = dir.file("live.db");
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
            run_sql(live, std::string("PRAGMA journal_mode=WAL;") + kPrefsTable);
            // The row stays in the journal because automatic checkpoints are off, so a store that
            // reads Coins as 5 must have read the journal together with the database.
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO prefs VALUES ('Coins', 0, 5)", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            // Copied while the connection is still open, since closing it would merge the journal
            // and delete both side files. The copies get the names that SQLite will look for
            // beside the new database.
            for (const char* s : {"", "-wal", "-shm"}) {
                prefs_test::write_bytes(file + s, prefs_test::read_bytes(live + s));
            }
            sqlite3_close(db);
        }
        // The database file itself stays writable, so looking at that file alone would promise
        // saves that cannot work.
        std::filesystem::permissions(file + sidecar, std::filesystem::perms::owner_read);
        const std::string bytes = prefs_test::read_bytes(file);
        log::Capture capture;
        capture.silence(true);
        {
            // Starts after the bytes are read and ends before they are read again, so the mode
            // bits bind only while the store is open.
            prefs_test::FileModesApply modes;
            PrefStore store(file);
            EXPECT_EQ(store.saving(), PrefStore::Saving::CopyOfFile) << store.not_saved_reason();
            // The reason must name the very file that stands in the way, since the player's notice
            // below does not mention it.
            EXPECT_NE(store.not_saved_reason().find(sidecar), std::string::npos) << store.not_saved_reason();
            EXPECT_EQ(store.get_int("Coins"), 5);
            EXPECT_EQ(store.notice_for_player(),
                      "Progress will not be saved this session: the saved game cannot be written");
        }
        EXPECT_EQ(prefs_test::read_bytes(file), bytes);
    }
}

// A first start on a full disk: no empty file is left to pass for a store, and an empty
// file from elsewhere still reads as a store with no keys, never as "no such table".
TEST(PrefStore, ANewStoreOnAFullDiskLeavesNoEmptyFileBehind) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    log::Capture capture;
    capture.silence(true);
    {
        // The fault ends with this block, so the store opened next finds a working disk.
        FaultyDisk disk;
        disk.set(FaultyDisk::Fault::DiskFull);
        PrefStore store(file);
        // Which of the two other states it is does not matter here; what matters is that the store
        // does not claim to save.
        EXPECT_NE(store.saving(), PrefStore::Saving::File);
        EXPECT_FALSE(store.notice_for_player().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    PrefStore later(file);
    later.set_int("Coins", 3);
    EXPECT_EQ(later.get_int("Coins"), 3);

    const std::string empty = dir.file("empty.db");
    prefs_test::write_bytes(empty, "");
    // Read access comes first, while the file is sure to be empty still; opening it for writing
    // may put a table into it.
    for (PrefStore::Access access : {PrefStore::Access::Read, PrefStore::Access::ReadWrite}) {
        PrefStore store(empty, access);
        EXPECT_EQ(store.get_int("Coins"), 0);
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(store.last_error().empty()) << store.last_error();
    }
}

// Keys no build writes are refused at the store, so every key exports and prints cleanly.
TEST(PrefStore, HostileKeysAreRefusedWithTheirReason) {
    struct Case {
        std::string key;
        const char* reason;  // empty: the key is fine
    };
    // The limit counts bytes: 255 is accepted in the last row and 256 is refused in the second.
    // Letters outside ASCII are fine as long as their bytes are valid UTF-8.
    const Case cases[] = {
        {"", "the key is empty"},
        {std::string(256, 'k'), "longer than 255 bytes"},
        {"Coins\xff", "not valid UTF-8"},
        {"\xc0\xaf", "not valid UTF-8"},      // an overlong "/"
        {"\xed\xa0\x80", "not valid UTF-8"},  // a surrogate
        {"Bad\xe2\x82", "not valid UTF-8"},   // cut short
        {"\x1b[2J", "control character"},     // clears a terminal
        {"Tab\there", "control character"},
        {"Del\x7f", "control character"},
        {"C1\xc2\x9b", "control character"},     // a one-character CSI
        {"Ba\xc5\x9flang\xc4\xb1\xc3\xa7", ""},  // the game's own Turkish words
        {std::string(255, 'k'), ""},
    };
    log::Capture capture;
    capture.silence(true);
    PrefStore store(":memory:");
    for (const Case& c : cases) {
        // The key goes through printable_key, because some of these would otherwise send control
        // sequences to the terminal when a failure is shown.
        SCOPED_TRACE(printable_key(c.key));
        store.set_int(c.key, 1);
        // The accepted keys end here. The checks below are for refused keys and would fail for
        // these.
        if (*c.reason == '\0') {
            EXPECT_TRUE(store.last_error().empty()) << store.last_error();
            EXPECT_EQ(store.get_int(c.key), 1);
            continue;
        }
        EXPECT_NE(store.last_error().find(c.reason), std::string::npos) << store.last_error();
        // The message may name the key, but must not carry its raw escape byte.
        EXPECT_EQ(store.last_error().find('\x1b'), std::string::npos) << "the message prints safely";
        EXPECT_FALSE(store.has_key(c.key));
        // Coins is a valid write by itself, but it shares an action with the refused key, so it
        // must go too. The check after the loop finds it missing once all cases have run.
        PrefScope action(store);
        store.set_int("Coins", 5);
        store.set_string(c.key, "x");
        EXPECT_FALSE(action.commit()) << "an action with a refused key is not kept";
    }
    EXPECT_FALSE(store.has_key("Coins"));
}

// The commit hook is how a browser copies the store to lasting storage: it must run once per
// transaction that reached the file, after it, and never for writes that did not.
TEST(PrefStore, TheCommitHookRunsOnceAfterEachTransactionThatReachedTheFile) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    PrefStore store(file);
    int commits = 0;
    // Starts at -1, a value this test does not store, so a hook that did not run cannot be taken
    // for one that read the right number.
    int seen_coins = -1;
    // The hook reads through a second store, which cannot see a transaction that is still open.
    // Finding 5 there shows that the commit was complete before the hook ran.
    store.set_on_commit([&] {
        ++commits;
        seen_coins = PrefStore(file).get_int("Coins");  // the file already holds the write
    });
    store.set_int("Coins", 5);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(seen_coins, 5);
    {
        PrefScope action(store);
        store.set_int("Coins", 6);
        store.set_int("Gems", 1);
        EXPECT_EQ(commits, 1) << "nothing is copied halfway through an action";
        EXPECT_TRUE(action.commit());
    }
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(seen_coins, 6);
    {
        // Neither an action that ends without a commit nor a refused value reaches the file, so
        // the count must stay at 2 after both.
        PrefScope abandoned(store);
        store.set_int("Coins", 7);
    }
    store.set_float("Volume", std::numeric_limits<float>::quiet_NaN());  // refused
    EXPECT_EQ(commits, 2);
    // Deleting a key changes the file as well, so it counts as a transaction and runs the hook a
    // third time.
    store.delete_key("Gems");
    EXPECT_EQ(commits, 3);
}

}  // namespace
}  // namespace engine
