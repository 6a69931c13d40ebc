// The persistent preference store: string keys to 32-bit ints, floats and strings.
//
// Backed by SQLite (WAL, synchronous FULL). Every write outside a PrefScope is its own
// committed transaction, so a game killed at any moment keeps every completed write.
// A PrefScope groups the writes of one player action into one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int, Float, String };

struct PrefEntry {
    std::string key;
    std::variant<int32_t, float, std::string> value;
};

class PrefStore {
public:
    // Opens (or creates) the store at `path`; ":memory:" gives a private in-memory store.
    // A file that can be read and is proven not to be a valid store (not SQLite, damaged, a
    // format this build does not know, other data) is renamed aside byte for byte, with its
    // journal (path + ".corrupt-<n>"), logged, and a fresh store is started in its place.
    // A file that is fine but cannot be written (read-only, a full disk, a read-only folder)
    // is read into a copy in memory: the session plays with the saved progress and saves
    // nothing. A file that cannot be read at all (no permission, a folder, a missing folder)
    // is left untouched and the session starts empty and saves nothing. Both are logged once
    // and say why in not_saved_reason().
    //
    // A store whose rows can still be read keeps them: every row that reads back whole and of
    // its own type is carried into the fresh store, and recovery_notice() says so for the
    // player (a damaged row, an index or trigger that is not ours, a scribbled page).
    //
    // Access::Read opens for reading only and never changes a file: nothing is created, moved
    // or merged; a damaged store is read as far as it goes (the tools' read verbs use this).
    enum class Access { ReadWrite, Read };
    explicit PrefStore(const std::string& path, Access access = Access::ReadWrite);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Missing keys read as 0 / 0.0 / "" (or the given fallback). A key stored with
    // another type reads through a numeric conversion (int<->float, saturating); a string
    // reads as 0, and a number read as a string gives the fallback.
    int32_t get_int(std::string_view key, int32_t fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0.0f) const;
    std::string get_string(std::string_view key, std::string_view fallback = "") const;
    bool has_key(std::string_view key) const;
    std::optional<PrefType> type_of(std::string_view key) const;

    // A failed write keeps the last committed value, sets last_error() and logs it (once).
    void set_int(std::string_view key, int32_t value);
    void set_float(std::string_view key, float value);  // NaN and infinities are refused
    void set_string(std::string_view key, std::string_view value);
    void delete_key(std::string_view key);
    void delete_all();

    std::vector<PrefEntry> entries() const;  // sorted by key

    // JSON export/import: {"Coins": {"int": 10000}, "Volume": {"float": 0.5}, "Name": {"string": "x"}}.
    // Import is one transaction: a malformed file changes nothing. Keys in the file are written
    // over, keys not in it are kept. Returns false with a one-line `error`.
    bool export_json(const std::string& file, std::string& error) const;
    bool import_json(const std::string& file, std::string& error);

    // Where this session's writes go: the file, or only memory (see the constructor).
    enum class Saving { File, CopyOfFile, Nothing };
    Saving saving() const { return saving_; }
    const std::string& not_saved_reason() const { return not_saved_reason_; }
    // What the player should read at start about their saved game, or empty: a damaged store
    // set aside with what was kept, or a session that will not be saved.
    const std::string& notice_for_player() const { return notice_for_player_; }

    // Last I/O failure (full disk, failing disk...), empty when the last write succeeded. A run
    // of failures is logged once, at its first; the next success ends it.
    const std::string& last_error() const { return last_error_; }
    // The last failure as the player reads it: "Could not save: the disk is full".
    std::string failure_for_player() const;
    const std::string& path() const { return path_; }

    // Nesting transactions: the outermost scope commits (or rolls back when abandoned).
    // An action is kept whole or not at all: once an inner scope rolls back or a write
    // inside fails, the rest of the scope's writes are dropped and the outermost
    // commit_scope() rolls everything back instead.
    // commit_scope() says whether the action's writes are kept: false when a write inside
    // failed or the commit itself did (then nothing of the action is kept).
    void begin_scope();
    bool commit_scope();
    void rollback_scope();

    // Called after every transaction that reached the file (a write outside a scope, a
    // committed outermost scope): the browser copies the file to lasting storage then.
    void set_on_commit(std::function<void()> f) { on_commit_ = std::move(f); }

private:
    // Prepared once, reused for every call; the SQL for each lives in pref_store.cpp.
    enum class Stmt { Get, Put, Delete, DeleteAll, List, Begin, Commit, Rollback, Count };
    using Value = decltype(PrefEntry::value);

    void open();
    void open_to_read();
    bool adopt_rows(const std::vector<PrefEntry>& rows);
    void fall_back(Saving saving, const std::string& reason);
    void write_succeeded();
    void close_db();
    sqlite3_stmt* statement(Stmt which) const;
    std::optional<Value> read(std::string_view key) const;
    bool read_entries(std::vector<PrefEntry>& out) const;
    void write(std::string_view key, const Value& value);
    bool run_write(sqlite3_stmt* stmt, std::string_view what);
    bool end_scope(bool commit);
    void rollback_transaction();
    void report_failure(std::string_view what) const;

    sqlite3* db_ = nullptr;
    mutable sqlite3_stmt* stmts_[static_cast<int>(Stmt::Count)] = {};
    std::string path_;
    mutable std::string last_error_;
    mutable bool failing_ = false;  // the current run of failures has been logged
    mutable int failure_code_ = 0;  // SQLite's extended result code of the last failure (SQLITE_FULL for ENOSPC)
    Saving saving_ = Saving::File;
    std::string not_saved_reason_;
    std::string notice_for_player_;
    Access access_ = Access::ReadWrite;
    int scope_depth_ = 0;
    bool scope_failed_ = false;
    std::function<void()> on_commit_;
};

// Groups writes of one player action: committed by commit(), rolled back if destroyed first.
// commit() says whether the action was kept; a game shows nothing as gained when it was not.
class PrefScope {
public:
    explicit PrefScope(PrefStore& store) : store_(store) { store_.begin_scope(); }
    ~PrefScope() {
        if (!done_) store_.rollback_scope();
    }
    [[nodiscard]] bool commit() {
        if (!done_) {
            kept_ = store_.commit_scope();
            done_ = true;
        }
        return kept_;
    }
    PrefScope(const PrefScope&) = delete;
    PrefScope& operator=(const PrefScope&) = delete;

private:
    PrefStore& store_;
    bool done_ = false;
    bool kept_ = false;
};

// `parkade prefs [--prefs FILE] get|set|list|export|import|clear ...`; argv starts after "prefs".
// `get` prints the value alone (a missing key prints 0), `list` prints KEY<TAB>TYPE<TAB>VALUE
// lines sorted by key; floats print as the shortest text that reads back as the same float.
// `set KEY VALUE` stores an int unless --float or --string is given.
// Returns the process exit status (0 ok, 2 bad usage or a bad VALUE, 1 failure).
int run_prefs_command(const std::vector<std::string>& args, const std::string& default_path);

}  // namespace engine
