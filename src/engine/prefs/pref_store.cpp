#include "engine/prefs/pref_store.h"

#include <errno.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/pref_text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = decltype(PrefEntry::value);

// One row per key. `value` has no declared type on purpose: SQLite then keeps each value
// exactly as bound (integer, 64-bit real or text) and never coerces it, so -0.0 and every
// other float survive unchanged. `type` holds the PrefType, so an int stays an int.
// IF NOT EXISTS because the game and `parkade prefs` may both create a new file at once.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";

// A row whose value does not have the storage class its type tag promises.
constexpr const char* kFindMismatchedRow =
    "SELECT key FROM prefs WHERE NOT ("
    " (type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647) OR"
    " (type = 1 AND typeof(value) = 'real') OR"
    " (type = 2 AND typeof(value) = 'text')) LIMIT 1";

// Files SQLite keeps beside the store; they belong to it and move with it.
constexpr std::string_view kSidecarSuffixes[] = {"-wal", "-shm", "-journal"};

// How long a write waits for another process (the game and `parkade prefs` at once).
constexpr int kBusyTimeoutMs = 2000;

bool is_memory_path(const std::string& path) {
    return path.empty() || path == ":memory:";
}

// Resets a cached statement when a call is done with it, so no read stays open between
// calls (it would pin the WAL) and the statement is ready for its next use.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StmtUse() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

void bind_key(sqlite3_stmt* stmt, int index, std::string_view key) {
    sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// The value of the row at (type column, value column), or nothing for an unknown tag.
std::optional<Value> column_value(sqlite3_stmt* stmt, int type_col, int value_col) {
    switch (static_cast<PrefType>(sqlite3_column_int(stmt, type_col))) {
        case PrefType::Int: {
            int64_t v = sqlite3_column_int64(stmt, value_col);
            v = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            return std::optional<Value>(std::in_place, std::in_place_index<0>, static_cast<int32_t>(v));
        }
        case PrefType::Float:
            return std::optional<Value>(std::in_place, std::in_place_index<1>,
                                        static_cast<float>(sqlite3_column_double(stmt, value_col)));
        case PrefType::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, value_col));
            int bytes = sqlite3_column_bytes(stmt, value_col);
            return std::optional<Value>(std::in_place, std::in_place_index<2>, text ? text : "", text ? bytes : 0);
        }
    }
    return std::nullopt;
}

void bind_value(sqlite3_stmt* stmt, int type_index, int value_index, const Value& value) {
    sqlite3_bind_int(stmt, type_index, static_cast<int>(value.index()));
    struct Binder {
        sqlite3_stmt* stmt;
        int index;
        void operator()(int32_t v) const { sqlite3_bind_int64(stmt, index, v); }
        // A double holds every float exactly, so the stored value reads back bit for bit.
        void operator()(float v) const { sqlite3_bind_double(stmt, index, static_cast<double>(v)); }
        void operator()(const std::string& v) const {
            sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        }
    };
    std::visit(Binder{stmt, value_index}, value);
}

int32_t float_to_int32(float f) {
    // Truncates toward zero like a cast, but saturates instead of overflowing.
    if (!(f >= -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

// ---------------------------------------------------------------------------------------------
// Opening. A file is judged on a read-only connection first, so a file that turns out not to
// be ours is set aside with exactly the bytes it had (a read-write connection would merge a
// pending journal into it when it closes). Only a file that can be read and is proven not to
// be a store is ever set aside; a file we may not read or write is left as it is.

enum class Check { Valid, NotAStore, Failed };

struct CheckResult {
    Check check = Check::Valid;
    std::string detail;
};

// Codes that say something about the machine (permissions, a full or failing disk, another
// process) rather than about the bytes of the file.
bool is_environment_code(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_AUTH:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// While judging a file, any other failure (not a database, damaged, a schema format we do not
// know) is the file's own; once it is judged good, every failure is the machine's.
CheckResult failure_of(sqlite3* db, int rc, std::string_view doing, bool judging_file) {
    CheckResult r;
    r.check = judging_file && !is_environment_code(rc) ? Check::NotAStore : Check::Failed;
    r.detail = std::string(doing) + ": " + sqlite3_errmsg(db);
    return r;
}

// Runs a one-column query and collects its text rows.
int query_texts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        rows.emplace_back(text ? text : "");
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

// The table must be the one kCreateSchema makes, constraints and all: a table with another
// check would read fine and then refuse every write of the session.
CheckResult check_table(sqlite3* db) {
    std::vector<std::string> sql;
    int rc = query_texts(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", sql);
    if (rc != SQLITE_OK) return failure_of(db, rc, "reading the table layout", true);
    // SQLite keeps the statement as written, less its IF NOT EXISTS.
    std::string expected = kCreateSchema;
    const std::string_view guard = " IF NOT EXISTS";
    expected.erase(expected.find(guard), guard.size());
    if (sql.size() != 1 || without_spaces(sql[0]) != without_spaces(expected)) {
        return {Check::NotAStore, "its prefs table is laid out differently"};
    }
    return {};
}

CheckResult check_existing_store(sqlite3* db) {
    std::vector<std::string> objects;
    int rc = query_texts(
        db, "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", objects);
    if (rc != SQLITE_OK) return failure_of(db, rc, "reading the schema", true);
    if (!objects.empty() && (objects.size() != 1 || objects[0] != "table prefs")) {
        return {Check::NotAStore, "it holds other data: " + objects[0] + (objects.size() > 1 ? ", ..." : "")};
    }
    if (!objects.empty()) {
        if (CheckResult r = check_table(db); r.check != Check::Valid) return r;
    }

    // Checked even when the schema is empty: damage elsewhere in the file would otherwise
    // surface only after this session's writes had gone into it.
    std::vector<std::string> problems;
    rc = query_texts(db, "PRAGMA quick_check", problems);
    if (rc != SQLITE_OK) return failure_of(db, rc, "checking the file", true);
    if (problems.size() != 1 || problems[0] != "ok") {
        std::string first = problems.empty() ? std::string("no report") : problems[0];
        std::replace(first.begin(), first.end(), '\n', ' ');  // the log line stays one line
        return {Check::NotAStore, "it is damaged (" + first + ")"};
    }
    if (objects.empty()) return {};

    std::vector<std::string> bad_keys;
    rc = query_texts(db, kFindMismatchedRow, bad_keys);
    if (rc != SQLITE_OK) return failure_of(db, rc, "reading the keys", true);
    if (!bad_keys.empty()) return {Check::NotAStore, "key \"" + bad_keys[0] + "\" holds a value of the wrong type"};
    // A key no build would write (a control character, bytes that are not UTF-8) would print
    // raw to a terminal and make every export fail.
    std::vector<std::string> keys;
    rc = query_texts(db, "SELECT key FROM prefs", keys);
    if (rc != SQLITE_OK) return failure_of(db, rc, "reading the keys", true);
    for (const std::string& key : keys) {
        if (std::optional<std::string> fault = pref_key_fault(key))
            return {Check::NotAStore, "a key is unusable: " + *fault};
    }
    return {};
}

// Makes the read-write connection `db` a ready store: WAL (files only), FULL sync, the table.
CheckResult prepare_store(sqlite3* db, bool is_file) {
    if (is_file) {
        std::vector<std::string> mode;
        int rc = query_texts(db, "PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) return failure_of(db, rc, "switching to WAL", false);
        if (mode.empty() || mode[0] != "wal") {
            // Still durable with a rollback journal; only concurrent readers lose out.
            log::warning("prefs: WAL journal not available here, using \"" +
                         (mode.empty() ? std::string("?") : mode[0]) + "\"");
        }
    }
    int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure_of(db, rc, "setting synchronous writes", false);
    rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure_of(db, rc, "creating the table", false);
    return {};
}

// What the file system says about `path` before SQLite opens it.
enum class FileKind { Missing, Unreadable, NotAFile, NotADatabase, Database };

struct Probe {
    FileKind kind = FileKind::Missing;
    std::string detail;
};

// Looks at the file before SQLite does. SQLite treats a journal beside a file as its own and
// would delete one it cannot use, so a file that is plainly not a database must be set
// aside, journal and all, before SQLite ever opens it. A file that cannot even be read says
// nothing about its bytes and is never judged.
Probe probe_file(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    constexpr std::size_t kHeaderSize = 100;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {FileKind::Missing, {}};
        return {FileKind::Unreadable, std::strerror(errno)};
    }
    struct stat st {};
    Probe probe;
    char header[sizeof kMagic] = {};
    if (::fstat(fd, &st) != 0) {
        probe = {FileKind::Unreadable, std::strerror(errno)};
    } else if (!S_ISREG(st.st_mode)) {
        probe = {FileKind::NotAFile, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"};
    } else if (st.st_size == 0) {
        // SQLite writes the header before the first journal, so this journal is not from us.
        std::error_code ec;
        if (fs::exists(path + "-wal", ec)) {
            probe = {FileKind::NotADatabase, "it is empty but has a journal beside it"};
        } else {
            probe = {FileKind::Database, {}};
        }
    } else {
        const ssize_t got = ::pread(fd, header, sizeof header, 0);
        if (got < 0) {
            probe = {FileKind::Unreadable, std::strerror(errno)};
        } else if (static_cast<std::size_t>(st.st_size) < kHeaderSize || got != sizeof header ||
                   std::memcmp(header, kMagic, sizeof kMagic) != 0) {
            probe = {FileKind::NotADatabase, "it is not an SQLite database"};
        } else {
            probe = {FileKind::Database, {}};
        }
    }
    ::close(fd);
    return probe;
}

// "file:" URI of `path` for SQLite, with the characters a URI gives meaning to escaped.
std::string file_uri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

void close_quietly(sqlite3*& db) {
    sqlite3_close(db);
    db = nullptr;
}

int open_connection(const std::string& name, int flags, sqlite3*& db) {
    db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    return rc;
}

bool has_pending_journal(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

// Judges the file at `path` on a read-only connection, left open in `reader` when the file is
// a valid store. Where SQLite cannot even read (a full disk refuses the shared-memory file)
// and no journal holds unmerged writes, the file alone is the whole store and is read as
// unchanging.
CheckResult judge_file(const std::string& path, sqlite3*& reader) {
    const std::string uri = file_uri(path);
    int rc = open_connection(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reader);
    CheckResult result =
        rc == SQLITE_OK ? check_existing_store(reader) : failure_of(reader, rc, "opening it to read", false);
    if (result.check == Check::Failed && !has_pending_journal(path)) {
        close_quietly(reader);
        rc = open_connection(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reader);
        CheckResult retry =
            rc == SQLITE_OK ? check_existing_store(reader) : failure_of(reader, rc, "opening it to read", false);
        if (retry.check != Check::Failed) result = retry;
    }
    if (result.check != Check::Valid) close_quietly(reader);
    return result;
}

// Opens `name` read-write into `db` as a ready store, or leaves `db` null and says why not.
CheckResult open_writer(const std::string& name, bool is_file, sqlite3*& db) {
    const int rc = open_connection(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
    CheckResult result = rc == SQLITE_OK ? prepare_store(db, is_file)
                                         : CheckResult{Check::Failed, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    if (result.check == Check::Valid && is_file && sqlite3_db_readonly(db, "main") == 1) {
        result = {Check::Failed, "the file is read-only"};
    }
    // SQLite opens a store whose journal or shared-memory file it may not write and fails only
    // at the first save; the session must know at start that it saves nothing.
    for (std::string_view suffix : {"-wal", "-shm"}) {
        if (result.check != Check::Valid || !is_file) break;
        const std::string sidecar = name + std::string(suffix);
        std::error_code ec;
        if (!fs::exists(sidecar, ec)) continue;
        const int fd = ::open(sidecar.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            result = {Check::Failed, "cannot write \"" + sidecar + "\": " + std::strerror(errno)};
        } else {
            ::close(fd);
        }
    }
    if (result.check != Check::Valid) close_quietly(db);
    return result;
}

// A private in-memory store holding everything `reader` holds.
sqlite3* copy_to_memory(sqlite3* reader, std::string& error) {
    sqlite3* memory = nullptr;
    if (open_writer(":memory:", false, memory).check != Check::Valid) {
        error = "no memory for a copy";
        return nullptr;
    }
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", reader, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(memory);
    if (backup) sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = std::string("cannot copy it: ") + sqlite3_errstr(rc);
        close_quietly(memory);
        return nullptr;
    }
    // An empty file copies as an empty database: the copy still needs its table.
    if (sqlite3_exec(memory, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = std::string("cannot copy it: ") + sqlite3_errmsg(memory);
        close_quietly(memory);
    }
    return memory;
}

void remove_if_empty(const std::string& path) {
    for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + std::string(suffix);
        std::error_code ec;
        if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) fs::remove(file, ec);
    }
}

bool any_exists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(base, ec)) return true;
    for (std::string_view suffix : kSidecarSuffixes) {
        if (fs::exists(base + std::string(suffix), ec)) return true;
    }
    return false;
}

// The rows of a store that failed its check, as far as they can be read: each row whole and of
// its own type is kept; a row that is not, and rows past a damaged page, are lost. Read from
// both ends of the key order, so one scribbled page costs only the rows on it and between.
struct Salvage {
    std::vector<PrefEntry> rows;
    int dropped = 0;  // rows that were read but held something unusable
};

std::optional<PrefEntry> usable_row(sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(text ? text : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)) : 0);
    if (pref_key_fault(key)) return {};
    const int64_t type = sqlite3_column_int64(stmt, 1);
    const int storage = sqlite3_column_type(stmt, 2);
    if (type == 0 && storage == SQLITE_INTEGER) {
        const int64_t v = sqlite3_column_int64(stmt, 2);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return {};
        return PrefEntry{std::move(key), Value{std::in_place_index<0>, static_cast<int32_t>(v)}};
    }
    if (type == 1 && storage == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, 2);
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return {};
        return PrefEntry{std::move(key), Value{std::in_place_index<1>, static_cast<float>(v)}};
    }
    if (type == 2 && storage == SQLITE_TEXT) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        return PrefEntry{
            std::move(key),
            Value{std::in_place_index<2>, std::string(value ? value : "", value ? sqlite3_column_bytes(stmt, 2) : 0)}};
    }
    return {};
}

// Bounded, so a file built to be huge costs no more than a large saved game.
constexpr std::size_t kMaxSalvagedRows = 1u << 20;

Salvage salvage_rows(const std::string& path) {
    std::map<std::string, Value> kept;
    std::set<std::string> lost;
    for (const char* how : {"", "?immutable=1"}) {
        sqlite3* db = nullptr;
        if (open_connection(file_uri(path) + how, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db) == SQLITE_OK) {
            for (const char* sql : {"SELECT key, type, value FROM prefs ORDER BY key",
                                    "SELECT key, type, value FROM prefs ORDER BY key DESC"}) {
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) continue;
                std::size_t seen = 0;
                while (sqlite3_step(stmt) == SQLITE_ROW && ++seen <= kMaxSalvagedRows) {
                    if (std::optional<PrefEntry> row = usable_row(stmt)) {
                        kept.emplace(std::move(row->key), std::move(row->value));
                    } else {
                        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                        lost.insert(key ? key : "");
                    }
                }
                sqlite3_finalize(stmt);
            }
        }
        close_quietly(db);
        if (!kept.empty() || !lost.empty()) break;
    }
    Salvage out;
    for (auto& [key, value] : kept) {
        lost.erase(key);
        out.rows.push_back({key, std::move(value)});
    }
    out.dropped = static_cast<int>(lost.size());
    return out;
}

// Moves the file and its sidecars to the first free "<path>.corrupt-<n>". Returns the new
// path, or an empty string with `error` set.
std::string move_aside(const std::string& path, std::string& error) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".corrupt-" + std::to_string(n);
        if (!any_exists(aside)) break;
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = "cannot rename it to \"" + aside + "\": " + ec.message();
        return {};
    }
    for (std::string_view suffix : kSidecarSuffixes) {
        std::string from = path + std::string(suffix);
        if (!fs::exists(from, ec)) continue;
        // A journal left beside a fresh store would be replayed into it, so failing here
        // must stop the fresh start too.
        fs::rename(from, aside + std::string(suffix), ec);
        if (ec) {
            error = "cannot move \"" + from + "\" aside: " + ec.message();
            return {};
        }
    }
    return aside;
}

constexpr const char* kStatementSql[] = {
    "SELECT type, value FROM prefs WHERE key = ?1",                         // Get
    "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)",  // Put
    "DELETE FROM prefs WHERE key = ?1",                                     // Delete
    "DELETE FROM prefs",                                                    // DeleteAll
    "SELECT key, type, value FROM prefs ORDER BY key",                      // List
    "BEGIN IMMEDIATE",                                                      // Begin
    "COMMIT",                                                               // Commit
    "ROLLBACK",                                                             // Rollback
};

}  // namespace

// ---------------------------------------------------------------------------------------------

PrefStore::PrefStore(const std::string& path, Access access) : path_(path), access_(access) {
    if (access == Access::Read) {
        open_to_read();
    } else {
        open();
    }
}

void PrefStore::open_to_read() {
    // Always a copy in memory: reads answer from it and the file is never opened to write.
    auto read_only = [this](const std::string& reason) {
        saving_ = Saving::CopyOfFile;
        not_saved_reason_ = "preference store \"" + path_ + "\": " + reason;
    };
    if (is_memory_path(path_)) {
        open_writer(":memory:", false, db_);
        return read_only("opened to read");
    }
    const Probe probe = probe_file(path_);
    if (probe.kind == FileKind::Missing) {
        open_writer(":memory:", false, db_);
        return read_only("there is no store yet");
    }
    if (probe.kind == FileKind::Unreadable || probe.kind == FileKind::NotAFile) {
        fall_back(Saving::Nothing, "cannot read it (" + probe.detail + ")");
        return;
    }
    sqlite3* reader = nullptr;
    const CheckResult judged =
        probe.kind == FileKind::Database ? judge_file(path_, reader) : CheckResult{Check::NotAStore, probe.detail};
    if (judged.check == Check::Valid) {
        std::string error;
        db_ = copy_to_memory(reader, error);
        close_quietly(reader);
        if (!db_) {
            fall_back(Saving::Nothing, error);
            return;
        }
        return read_only("opened to read");
    }
    close_quietly(reader);
    if (judged.check == Check::Failed) {
        fall_back(Saving::Nothing, judged.detail);
        return;
    }
    // Damaged: what can still be read, with the file left exactly as it is.
    const Salvage saved = probe.kind == FileKind::Database ? salvage_rows(path_) : Salvage{};
    open_writer(":memory:", false, db_);
    adopt_rows(saved.rows);
    log::warning("prefs: \"" + path_ + "\" is not a valid preference store (" + judged.detail + "); read the " +
                 std::to_string(saved.rows.size()) + " entries that survive and left the file as it is");
    read_only("it is damaged; opened to read");
}

bool PrefStore::adopt_rows(const std::vector<PrefEntry>& rows) {
    if (rows.empty()) return true;
    begin_scope();
    for (const PrefEntry& row : rows) write(row.key, row.value);
    return end_scope(true);
}

PrefStore::~PrefStore() {
    if (scope_depth_ > 0) {
        log::warning("prefs: store closed inside an unfinished scope; its writes are rolled back");
        rollback_transaction();
    }
    close_db();
}

void PrefStore::open() {
    if (is_memory_path(path_)) {
        if (open_writer(":memory:", false, db_).check != Check::Valid) fall_back(Saving::Nothing, "no memory");
        return;
    }
    const Probe probe = probe_file(path_);
    sqlite3* reader = nullptr;
    CheckResult judged;
    switch (probe.kind) {
        case FileKind::Unreadable:
        case FileKind::NotAFile:
            fall_back(Saving::Nothing, "cannot read it (" + probe.detail + "); it is left as it is");
            return;
        case FileKind::NotADatabase:
            judged = {Check::NotAStore, probe.detail};
            break;
        case FileKind::Database:
            judged = judge_file(path_, reader);
            break;
        case FileKind::Missing:
            break;
    }
    Salvage saved;
    std::string aside;
    if (judged.check == Check::NotAStore) {
        // Read before the move: what survives goes into the fresh store in its place.
        if (probe.kind == FileKind::Database) saved = salvage_rows(path_);
        std::string move_error;
        aside = move_aside(path_, move_error);
        if (aside.empty()) {
            fall_back(Saving::Nothing, "it is not a valid preference store (" + judged.detail + ") and " + move_error);
            return;
        }
        const std::string kept =
            saved.rows.empty()
                ? std::string("started a fresh store")
                : "started a fresh store with the " + std::to_string(saved.rows.size()) + " entries that survive" +
                      (saved.dropped > 0 ? " (" + std::to_string(saved.dropped) + " damaged left out)" : "");
        log::warning("prefs: \"" + path_ + "\" is not a valid preference store (" + judged.detail + "); kept it as \"" +
                     aside + "\" and " + kept);
    }

    CheckResult opened = open_writer(path_, true, db_);
    if (opened.check != Check::Valid && (probe.kind == FileKind::Missing || !aside.empty())) {
        // The file this open made and could not fill (a full disk): an empty file left behind
        // would be judged a store next time and read as one with no table.
        remove_if_empty(path_);
    }
    if (opened.check == Check::Valid && !aside.empty()) {
        const bool all = adopt_rows(saved.rows);
        notice_for_player_ = saved.rows.empty()
                                 ? "Your saved game was damaged and could not be read; it was kept as " + aside
                                 : std::string("Your saved game was damaged: ") + (all ? "" : "not all of ") + "the " +
                                       std::to_string(saved.rows.size()) + " entries that could be read were kept" +
                                       (saved.dropped > 0 ? ", " + std::to_string(saved.dropped) + " were lost" : "") +
                                       "; the damaged copy is " + aside;
    }
    if (opened.check == Check::Valid && judged.check == Check::Failed) {
        // The read-only look failed for a reason of the machine's: judge it here instead.
        opened = check_existing_store(db_);
        if (opened.check != Check::Valid) close_quietly(db_);
    }
    if (opened.check == Check::Valid) {
        close_quietly(reader);
        return;
    }
    if (reader) {
        // The progress can be read but not written: play with a copy and keep the file as it is.
        std::string copy_error;
        db_ = copy_to_memory(reader, copy_error);
        close_quietly(reader);
        if (db_) {
            fall_back(Saving::CopyOfFile, "cannot write to it (" + opened.detail + ")");
            return;
        }
        opened.detail += "; " + copy_error;
    }
    fall_back(Saving::Nothing, judged.check == Check::Failed ? judged.detail : opened.detail);
}

void PrefStore::fall_back(Saving saving, const std::string& reason) {
    saving_ = saving;
    not_saved_reason_ = "preference store \"" + path_ + "\": " + reason;
    notice_for_player_ = saving == Saving::CopyOfFile ? "Progress will not be saved this session: the saved game "
                                                        "cannot be written"
                                                      : "Progress will not be saved this session: the saved game "
                                                        "cannot be opened";
    if (saving == Saving::CopyOfFile) {
        log::warning("prefs: " + not_saved_reason_ +
                     "; playing with the saved progress, but nothing will be saved "
                     "this session");
        return;
    }
    log::error("prefs: " + not_saved_reason_ + "; nothing will be saved this session");
    // Without even memory the store stays closed: every read gives its fallback, every
    // write fails and reports it.
    if (!db_) open_writer(":memory:", false, db_);
}

void PrefStore::close_db() {
    for (sqlite3_stmt*& stmt : stmts_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

sqlite3_stmt* PrefStore::statement(Stmt which) const {
    static_assert(std::size(kStatementSql) == static_cast<std::size_t>(Stmt::Count));
    sqlite3_stmt*& slot = stmts_[static_cast<int>(which)];
    if (!slot && db_) {
        int rc = sqlite3_prepare_v3(db_, kStatementSql[static_cast<int>(which)], -1, SQLITE_PREPARE_PERSISTENT, &slot,
                                    nullptr);
        if (rc != SQLITE_OK) {
            report_failure("cannot prepare a query");
            slot = nullptr;
        }
    }
    return slot;
}

void PrefStore::report_failure(std::string_view what) const {
    last_error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "store is not open");
    failure_code_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    // The disk's own word wins: a full disk can surface as any I/O error of SQLite's.
    const int os_error = db_ ? sqlite3_system_errno(db_) : 0;
    if (os_error == ENOSPC || os_error == EDQUOT) failure_code_ = SQLITE_FULL;
    // A full disk fails every write after the first: the player hears of it once.
    if (!failing_) log::error("prefs: " + last_error_ + " (" + path_ + ")");
    failing_ = true;
}

void PrefStore::write_succeeded() {
    failing_ = false;
    last_error_.clear();
    failure_code_ = 0;
    if (saving_ == Saving::File && on_commit_) on_commit_();
}

std::string PrefStore::failure_for_player() const {
    switch (failure_code_ & 0xff) {
        case SQLITE_FULL:
            return "Could not save: the disk is full";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return "Could not save: the saved game cannot be written";
        case SQLITE_IOERR:
            return "Could not save: the disk failed to write";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "Could not save: another program holds the saved game";
        default:
            return "Could not save: " + (last_error_.empty() ? std::string("the saved game refused it") : last_error_);
    }
}

// ---------------------------------------------------------------------------------------------
// Reads

std::optional<PrefStore::Value> PrefStore::read(std::string_view key) const {
    sqlite3_stmt* stmt = statement(Stmt::Get);
    if (!stmt) return std::nullopt;
    StmtUse use(stmt);
    bind_key(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return column_value(stmt, 0, 1);
    if (rc != SQLITE_DONE) report_failure("cannot read \"" + std::string(key) + "\"");
    return std::nullopt;
}

int32_t PrefStore::get_int(std::string_view key, int32_t fallback) const {
    std::optional<Value> v = read(key);
    if (!v) return fallback;
    struct ToInt {
        int32_t operator()(int32_t i) const { return i; }
        int32_t operator()(float f) const { return float_to_int32(f); }
        int32_t operator()(const std::string&) const { return 0; }
    };
    return std::visit(ToInt{}, *v);
}

float PrefStore::get_float(std::string_view key, float fallback) const {
    std::optional<Value> v = read(key);
    if (!v) return fallback;
    struct ToFloat {
        float operator()(int32_t i) const { return static_cast<float>(i); }
        float operator()(float f) const { return f; }
        float operator()(const std::string&) const { return 0.0f; }
    };
    return std::visit(ToFloat{}, *v);
}

std::string PrefStore::get_string(std::string_view key, std::string_view fallback) const {
    std::optional<Value> v = read(key);
    if (const std::string* s = v ? std::get_if<std::string>(&*v) : nullptr) return *s;
    return std::string(fallback);
}

bool PrefStore::has_key(std::string_view key) const {
    return read(key).has_value();
}

std::optional<PrefType> PrefStore::type_of(std::string_view key) const {
    std::optional<Value> v = read(key);
    if (!v) return std::nullopt;
    return static_cast<PrefType>(v->index());
}

bool PrefStore::read_entries(std::vector<PrefEntry>& out) const {
    out.clear();
    sqlite3_stmt* stmt = statement(Stmt::List);
    if (!stmt) return false;
    StmtUse use(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::optional<Value> v = column_value(stmt, 1, 2);
        if (!v) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.push_back({std::string(key ? key : "", key ? sqlite3_column_bytes(stmt, 0) : 0), std::move(*v)});
    }
    if (rc != SQLITE_DONE) {
        report_failure("cannot list the keys");
        return false;
    }
    return true;
}

std::vector<PrefEntry> PrefStore::entries() const {
    std::vector<PrefEntry> out;
    read_entries(out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Writes: outside a scope each statement is its own committed transaction.

bool PrefStore::run_write(sqlite3_stmt* stmt, std::string_view what) {
    if (!stmt) {
        if (scope_depth_ > 0) scope_failed_ = true;
        return false;
    }
    StmtUse use(stmt);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        report_failure(what);
        if (scope_depth_ > 0) scope_failed_ = true;
        return false;
    }
    if (scope_depth_ == 0) write_succeeded();
    return true;
}

void PrefStore::write(std::string_view key, const Value& value) {
    if (std::optional<std::string> fault = pref_key_fault(key)) {
        last_error_ = "refused to save the key " + printable_key(key) + ": " + *fault;
        failure_code_ = 0;
        log::error("prefs: " + last_error_);
        if (scope_depth_ > 0) scope_failed_ = true;
        return;
    }
    if (scope_depth_ > 0 && scope_failed_) {
        log::debug("prefs: \"" + std::string(key) + "\" not written: its action already failed");
        return;
    }
    sqlite3_stmt* stmt = statement(Stmt::Put);
    if (stmt) {
        bind_key(stmt, 1, key);
        bind_value(stmt, 2, 3, value);
    }
    run_write(stmt, "cannot save \"" + std::string(key) + "\"");
}

void PrefStore::set_int(std::string_view key, int32_t value) {
    write(key, Value{std::in_place_index<0>, value});
}

void PrefStore::set_float(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // Kept out so the store always exports as valid JSON and never feeds NaN back to the game.
        last_error_ = "refused to save \"" + std::string(key) + "\": the float is not finite";
        log::error("prefs: " + last_error_);
        if (scope_depth_ > 0) scope_failed_ = true;
        return;
    }
    write(key, Value{std::in_place_index<1>, value});
}

void PrefStore::set_string(std::string_view key, std::string_view value) {
    write(key, Value{std::in_place_index<2>, std::string(value)});
}

void PrefStore::delete_key(std::string_view key) {
    if (scope_depth_ > 0 && scope_failed_) return;
    sqlite3_stmt* stmt = statement(Stmt::Delete);
    if (stmt) bind_key(stmt, 1, key);
    run_write(stmt, "cannot delete \"" + std::string(key) + "\"");
}

void PrefStore::delete_all() {
    if (scope_depth_ > 0 && scope_failed_) return;
    run_write(statement(Stmt::DeleteAll), "cannot delete all keys");
}

// ---------------------------------------------------------------------------------------------
// Scopes

void PrefStore::begin_scope() {
    if (scope_depth_++ > 0) return;
    scope_failed_ = false;
    sqlite3_stmt* stmt = statement(Stmt::Begin);
    if (!stmt) {
        scope_failed_ = true;
        return;
    }
    StmtUse use(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        report_failure("cannot start an action");
        scope_failed_ = true;
    }
}

void PrefStore::rollback_transaction() {
    if (!db_ || sqlite3_get_autocommit(db_)) return;  // nothing open (or SQLite already undid it)
    sqlite3_stmt* stmt = statement(Stmt::Rollback);
    if (!stmt) return;
    StmtUse use(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) report_failure("cannot roll back an action");
}

bool PrefStore::end_scope(bool commit) {
    if (scope_depth_ == 0) {
        log::warning(commit ? "prefs: commit_scope() without begin_scope()"
                            : "prefs: rollback_scope() without begin_scope()");
        return false;
    }
    if (--scope_depth_ > 0) {
        // An inner step of the action gave up: the action as a whole must not be kept.
        if (!commit) scope_failed_ = true;
        return commit && !scope_failed_;
    }
    if (!commit || scope_failed_) {
        if (commit && !failing_) log::warning("prefs: an action failed before it ended; none of its writes were kept");
        rollback_transaction();
        scope_failed_ = false;
        return false;
    }
    sqlite3_stmt* stmt = statement(Stmt::Commit);
    bool ok = false;
    if (stmt) {
        StmtUse use(stmt);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        if (!ok) report_failure("cannot save an action");
    }
    if (ok) {
        write_succeeded();
    } else {
        rollback_transaction();  // a failed COMMIT can leave the transaction open
    }
    return ok;
}

bool PrefStore::commit_scope() {
    return end_scope(true);
}
void PrefStore::rollback_scope() {
    end_scope(false);
}

}  // namespace engine
