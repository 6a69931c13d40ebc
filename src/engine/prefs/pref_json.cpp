// PrefStore's JSON export and import: {"Coins": {"int": 10000}, "Volume": {"float": 0.5}}.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "engine/prefs/pref_store.h"
#include "engine/prefs/pref_text.h"
#include "engine/prefs/text_file.h"

namespace engine {
namespace {

using json = nlohmann::json;
using Value = decltype(PrefEntry::value);

// Thrown from the parse callback to stop at the first structural problem.
struct ShapeError {
    std::string message;
};

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; players and
// content authors only need what follows: where and what went wrong.
std::string without_exception_id(const char* what) {
    std::string_view text = what;
    if (!text.empty() && text.front() == '[') {
        if (auto close = text.find("] "); close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

// True when `d` rounds to a finite float (FLT_MAX plus half an ulp would round to infinity).
bool fits_float(double d) {
    static const double kLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    return std::isfinite(d) && std::fabs(d) < kLimit;
}

// The double to write for a float: its shortest decimal (0.1f is written 0.1, not
// 0.100000001490116) whenever that still reads back as exactly the same float.
double float_for_json(float f) {
    std::string text = format_pref_float(f);
    double d = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    if (result.ec == std::errc() && static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
    return static_cast<double>(f);
}

json value_to_json(const Value& value) {
    struct ToJson {
        json operator()(int32_t v) const { return v; }
        json operator()(float v) const { return float_for_json(v); }
        json operator()(const std::string& v) const { return v; }
    };
    return std::visit(ToJson{}, value);
}

// A key as JSON writes it: quoted, with control characters escaped, so errors stay one line.
// Control characters come out escaped and bytes that are not UTF-8 as U+FFFD, so a message
// about a hostile key is one printable line.
std::string json_quoted(const std::string& key) {
    return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Each converter checks one tagged value; `why` says what is wrong with it.
using Converter = bool (*)(const json& j, Value& out, std::string& why);

bool int_from_json(const json& j, Value& out, std::string& why) {
    if (!j.is_number_integer()) {
        why = j.is_number() ? "int value " + j.dump() + " is not a whole number" : "int value must be a number";
        return false;
    }
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    bool in_range = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                           : j.get<int64_t>() >= kMin && j.get<int64_t>() <= kMax;
    if (!in_range) {
        why = "int value " + j.dump() + " is out of the 32-bit range";
        return false;
    }
    out.emplace<0>(static_cast<int32_t>(j.get<int64_t>()));
    return true;
}

bool float_from_json(const json& j, Value& out, std::string& why) {
    if (!j.is_number()) {
        why = "float value must be a number";
        return false;
    }
    double d = j.get<double>();
    if (!fits_float(d)) {
        why = "float value " + j.dump() + " is not a finite 32-bit float";
        return false;
    }
    out.emplace<1>(static_cast<float>(d));
    return true;
}

bool string_from_json(const json& j, Value& out, std::string& why) {
    if (!j.is_string()) {
        why = "string value must be a JSON string";
        return false;
    }
    out.emplace<2>(j.get<std::string>());
    return true;
}

// Indexed by PrefType.
constexpr Converter kConverters[] = {int_from_json, float_from_json, string_from_json};
static_assert(std::size(kConverters) == std::variant_size_v<Value>);

bool entry_from_json(const std::string& key, const json& tagged, PrefEntry& out, std::string& why) {
    if (std::optional<std::string> fault = pref_key_fault(key)) {
        why = json_quoted(key) + ": " + *fault;
        return false;
    }
    if (!tagged.is_object() || tagged.size() != 1) {
        why = json_quoted(key) + ": expected exactly one of {\"int\": ...}, {\"float\": ...} or {\"string\": ...}";
        return false;
    }
    const std::string& tag = tagged.begin().key();
    std::optional<PrefType> type = pref_type_from_name(tag);
    if (!type) {
        why = json_quoted(key) + ": unknown type " + json_quoted(tag) + " (expected int, float or string)";
        return false;
    }
    out.key = key;
    if (!kConverters[static_cast<int>(*type)](tagged.begin().value(), out.value, why)) {
        why = json_quoted(key) + ": " + why;
        return false;
    }
    return true;
}

// Parses and checks the whole file; nothing is written unless every entry is good.
bool parse_prefs_file(const std::string& text, std::vector<PrefEntry>& entries, std::string& why) {
    // Keys seen in each object still open, so a key written twice is caught: nlohmann would
    // otherwise keep the last one and silently drop the other.
    std::vector<std::set<std::string>> open_objects;
    std::string current_key;
    json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (depth == 0 && event == json::parse_event_t::array_start) {
                    throw ShapeError{"expected an object of keys at the top level, found a list"};
                }
                // The format is two levels deep; stopping here also bounds the parser's nesting.
                if (depth >= 2) {
                    throw ShapeError{(current_key.empty() ? "" : json_quoted(current_key) + ": ") +
                                     "value nested too deeply"};
                }
                if (event == json::parse_event_t::object_start) open_objects.emplace_back();
                break;
            case json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case json::parse_event_t::key: {
                const auto& name = parsed.get_ref<const std::string&>();
                if (depth == 1) current_key = name;
                if (!open_objects.empty() && !open_objects.back().insert(name).second) {
                    throw ShapeError{depth == 1
                                         ? json_quoted(name) + " appears twice"
                                         : json_quoted(current_key) + ": " + json_quoted(name) + " appears twice"};
                }
                break;
            }
            default:
                break;
        }
        return true;
    };

    json doc;
    try {
        doc = json::parse(text, watch);
    } catch (const json::exception& e) {
        why = without_exception_id(e.what());
        return false;
    } catch (const ShapeError& e) {
        why = e.message;
        return false;
    }
    if (!doc.is_object()) {
        why = std::string("expected an object of keys at the top level, found ") + doc.type_name();
        return false;
    }
    entries.clear();
    entries.reserve(doc.size());
    for (const auto& [key, tagged] : doc.items()) {
        PrefEntry entry;
        if (!entry_from_json(key, tagged, entry, why)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// A preference file holds a few hundred keys; anything far larger is not one (a device such
// as /dev/zero never ends) and is refused before it can take the memory.
constexpr std::size_t kMaxImportBytes = 16u << 20;

std::string errno_text() {
    return std::strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so the result can be checked (a write can fail only at close).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool read_whole_file(const std::string& file, std::string& text, std::string& error) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        error = "cannot read \"" + file + "\": " + errno_text();
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read \"" + file + "\": it is a folder";
        return false;
    }
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read \"" + file + "\": " + errno_text();
            return false;
        }
        if (got == 0) return true;
        if (text.size() + static_cast<std::size_t>(got) > kMaxImportBytes) {
            error = "\"" + file + "\" is larger than " + std::to_string(kMaxImportBytes >> 20) +
                    " MiB; it is not a preference file";
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The file a path finally names: symbolic links are followed, so an export through a link
// replaces what the link points to and keeps the link. Fails for anything but a regular
// file or a name that does not exist yet.
bool resolve_export_target(const std::string& file, std::filesystem::path& target, std::optional<mode_t>& mode,
                           std::string& error) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40;
    target = file;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = "cannot write \"" + file + "\": " + errno_text();
                return false;
            }
            mode.reset();
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            fs::path link = fs::read_symlink(target, ec);
            if (ec) {
                error = "cannot write \"" + file + "\": " + ec.message();
                return false;
            }
            target = link.is_absolute() ? link : target.parent_path() / link;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write \"" + file +
                    "\": " + (target == file ? std::string("it") : "\"" + target.string() + "\"") +
                    " is not a regular file";
            return false;
        }
        mode = st.st_mode & 07777;
        return true;
    }
    error = "cannot write \"" + file + "\": too many symbolic links";
    return false;
}

// Written to a temporary file of its own beside the target and renamed over it, so a failed
// export never leaves half a file and never touches another file.
bool write_whole_file(const std::string& file, const std::string& text, std::string& error) {
    std::filesystem::path target;
    std::optional<mode_t> mode;
    if (!resolve_export_target(file, target, mode, error)) return false;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        error = "cannot write \"" + file + "\": " + errno_text();
        return false;
    }
    if (!mode) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd.get(), *mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t put = ::write(fd.get(), text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        ok = put > 0;
        if (ok) done += static_cast<std::size_t>(put);
    }
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = "cannot write \"" + file + "\": " + errno_text();
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk too.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

}  // namespace

bool read_text_file(const std::string& file, std::string& text, std::string& error) {
    return read_whole_file(file, text, error);
}

bool write_text_file(const std::string& file, const std::string& text, std::string& error) {
    return write_whole_file(file, text, error);
}

bool PrefStore::export_json(const std::string& file, std::string& error) const {
    std::vector<PrefEntry> list;
    if (!read_entries(list)) {
        error = "cannot export: " + last_error_;
        return false;
    }
    json doc = json::object();
    for (const PrefEntry& e : list) {
        doc[e.key] = json::object({{pref_type_name(static_cast<PrefType>(e.value.index())), value_to_json(e.value)}});
    }
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const json::type_error&) {
        // JSON text must be UTF-8; name the key instead of rewriting the bytes.
        for (const PrefEntry& e : list) {
            try {
                (void)json(e.key).dump();
                (void)value_to_json(e.value).dump();
            } catch (const json::type_error&) {
                error = "cannot export \"" + e.key + "\": it is not valid UTF-8 text";
                return false;
            }
        }
        error = "cannot export: a key or value is not valid UTF-8 text";
        return false;
    }
    return write_whole_file(file, text, error);
}

bool PrefStore::import_json(const std::string& file, std::string& error) {
    std::string text;
    if (!read_whole_file(file, text, error)) return false;
    std::vector<PrefEntry> parsed;
    std::string why;
    if (!parse_prefs_file(text, parsed, why)) {
        error = file + ": " + why;
        return false;
    }
    begin_scope();
    for (const PrefEntry& e : parsed) write(e.key, e.value);
    if (!end_scope(true)) {
        error = file +
                ": not imported: " + (last_error_.empty() ? std::string("the enclosing action failed") : last_error_);
        return false;
    }
    return true;
}

}  // namespace engine
