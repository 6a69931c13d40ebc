/*
 * Converts input frames to text lines and back, and streams them to disk. Writing goes from
 * format_replay_frame into ReplayWriter, which save_replay also uses, so a saved list and a live
 * recording have the same layout. Reading goes from load_replay, which checks the header and line
 * lengths, to parse_replay_frame, which hands each field to a small parser. The two sides must
 * change together: a field that is written but not known to the parser makes the whole file fail
 * to load. Parsers report the reason, and load_replay adds the path and line number.
 */
#include "engine/input/replay_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// Indexed by TouchPhase value, for example Ended is 3 and gives 'E'. The order must follow the
// enum, since the assert checks only the count.
constexpr char kPhaseLetters[] = {'B', 'M', 'S', 'E', 'C'};
static_assert(std::size(kPhaseLetters) == static_cast<size_t>(TouchPhase::Canceled) + 1);

// Longest line accepted; a recorded frame with sixteen touches stays far below it.
constexpr size_t kMaxLine = 8192;

// Without a precision argument, to_chars writes the shortest text that reads back as the same
// float, independent of locale: 0.02f becomes "0.02". It adds no terminator, so the end comes from
// r.ptr.
void append_float(std::string& s, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}
void append_int(std::string& s, long long v) {
    // The longest long long takes 20 characters with its sign, so this always fits.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}
void append_keys(std::string& s, const char* name, const KeySet& keys) {
    // An empty set writes no field; the reader then keeps its default empty set.
    if (keys.none()) return;
    s += ' ';
    s += name;
    s += '=';
    bool first = true;
    // Skips Key::None, whose empty name parse_keys would refuse as an unknown key.
    for (size_t i = 1; i < kKeyCount; ++i) {
        if (!keys.test(i)) continue;
        if (!first) s += ',';
        s += key_name(static_cast<Key>(i));
        first = false;
    }
}
void append_vec(std::string& s, const char* name, const float* v, int n) {
    s += ' ';
    s += name;
    s += '=';
    for (int i = 0; i < n; ++i) {
        if (i) s += ',';
        append_float(s, v[i]);
    }
}
void append_bits(std::string& s, const char* name, uint32_t bits) {
    // A zero mask is the default, so it is left out.
    if (!bits) return;
    s += ' ';
    s += name;
    s += '=';
    append_int(s, bits);
}

// Splits "a,b,c" into at most `max` parts; false when there are more.
size_t split_commas(std::string_view v, std::string_view* parts, size_t max) {
    size_t n = 0;
    while (true) {
        const size_t comma = v.find(',');
        // Checked before storing, so `parts` is never overrun. With max 2, "a,b,c" stores a and b
        // and returns 3, which fails the caller's comparison with the count it wants. Empty text
        // still gives one empty part, which the number parsers refuse.
        if (n == max) return max + 1;
        parts[n++] = v.substr(0, comma);
        if (comma == std::string_view::npos) return n;
        v.remove_prefix(comma + 1);
    }
}

bool parse_float(std::string_view t, float& out) {
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used, so "1.5x" fails. from_chars also accepts "inf" and "nan", hence
    // the finite check, which keeps such values out of positions and axis smoothing.
    return r.ec == std::errc{} && r.ptr == t.data() + t.size() && std::isfinite(out);
}
bool parse_int(std::string_view t, long long& out) {
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // A value too large for long long fails through r.ec, and trailing characters fail through
    // r.ptr.
    return r.ec == std::errc{} && r.ptr == t.data() + t.size();
}

bool parse_floats(std::string_view name, std::string_view v, float* out, size_t n, std::string& error) {
    // Room for four parts, so n must not exceed 4; the calls here pass 1 to 3.
    std::string_view parts[4];
    if (split_commas(v, parts, n) != n) {
        error = std::string(name) + ": expected " + std::to_string(n) + " comma-separated numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!parse_float(parts[i], out[i])) {
            error = std::string(name) + ": '" + std::string(parts[i]) + "' is not a finite number";
            return false;
        }
    }
    return true;
}

// Accepts masks that use only the lowest limit_bits bits. With 3 bits the limit is 8, so 5 (left
// and middle mouse button) passes and 8 is refused. `out` is untouched on failure.
bool parse_bits(std::string_view name, std::string_view v, uint32_t limit_bits, uint32_t& out, std::string& error) {
    long long x = 0;
    if (!parse_int(v, x) || x < 0 || x >= (1ll << limit_bits)) {
        error = std::string(name) + ": expected a bit mask below " + std::to_string(1ll << limit_bits);
        return false;
    }
    out = static_cast<uint32_t>(x);
    return true;
}

bool parse_keys(std::string_view name, std::string_view v, KeySet& out, std::string& error) {
    // Clearing first means a repeated field replaces the earlier set instead of adding to it, and
    // "keys=" gives an empty set.
    out.reset();
    if (v.empty()) return true;
    while (true) {
        const size_t comma = v.find(',');
        const std::string_view k = v.substr(0, comma);
        // An empty item, as in "W,,A" or after a trailing comma, is not a key name and fails here.
        const auto key = key_from_name(k);
        if (!key) {
            error = std::string(name) + ": unknown key '" + std::string(k) + "'";
            return false;
        }
        out.set(static_cast<size_t>(*key));
        if (comma == std::string_view::npos) return true;
        v.remove_prefix(comma + 1);
    }
}

bool parse_touch(std::string_view v, Touch& t, std::string& error) {
    std::string_view parts[6];
    if (split_commas(v, parts, 6) != 6) {
        error = "touch: expected ID,X,Y,DX,DY,PHASE";
        return false;
    }
    long long id = 0;
    // The upper bound also keeps the cast to int below exact.
    if (!parse_int(parts[0], id) || id < 0 || id > 1000000) {
        error = "touch: finger id '" + std::string(parts[0]) + "' is not a small non-negative integer";
        return false;
    }
    t.finger_id = static_cast<int>(id);
    // Holds X, Y, DX, DY in that order, taken from parts 1 to 4.
    float f[4];
    for (int i = 0; i < 4; ++i) {
        if (!parse_float(parts[1 + i], f[i])) {
            error = "touch: '" + std::string(parts[1 + i]) + "' is not a finite number";
            return false;
        }
    }
    t.position = {f[0], f[1]};
    t.delta_position = {f[2], f[3]};
    // The length check must come first, because an empty phase has no character to read.
    if (parts[5].size() == 1) {
        for (size_t i = 0; i < std::size(kPhaseLetters); ++i) {
            if (parts[5][0] == kPhaseLetters[i]) {
                t.phase = static_cast<TouchPhase>(i);
                return true;
            }
        }
    }
    error = "touch: phase '" + std::string(parts[5]) + "' is not one of B, M, S, E, C";
    return false;
}

}  // namespace

// Writes dt and screen every time and other fields only where they differ from what the parser
// assumes when they are missing. A default-sized frame of 0.02 s with W held becomes "frame
// dt=0.02 screen=1280,720 keys=W".
std::string format_replay_frame(const InputFrame& f) {
    std::string s = "frame dt=";
    append_float(s, f.dt);
    s += " screen=";
    append_int(s, f.screen_size.x);
    s += ',';
    append_int(s, f.screen_size.y);
    append_keys(s, "keys", f.keys);
    append_keys(s, "down", f.keys_down);
    append_keys(s, "up", f.keys_up);
    // A default frame to compare against, so omission follows the defaults in InputFrame. This
    // matters for acceleration, whose default is (0, 0, -1): a reading of (0, 0, 0) must be
    // written or it would load as lying flat.
    const InputFrame d;
    if (f.mouse_position != d.mouse_position) append_vec(s, "mouse", &f.mouse_position.x, 2);
    if (f.mouse_delta != d.mouse_delta) append_vec(s, "mdelta", &f.mouse_delta.x, 2);
    if (f.wheel != 0.0f) append_vec(s, "wheel", &f.wheel, 1);
    append_bits(s, "mb", f.mouse_buttons);
    append_bits(s, "mbd", f.mouse_down);
    append_bits(s, "mbu", f.mouse_up);
    for (const Touch& t : f.touches) {
        s += " touch=";
        append_int(s, t.finger_id);
        for (float v : {t.position.x, t.position.y, t.delta_position.x, t.delta_position.y}) {
            s += ',';
            append_float(s, v);
        }
        s += ',';
        // A phase outside the enum is written as 'C', index 4, which keeps the lookup inside the
        // table.
        s += kPhaseLetters[static_cast<size_t>(t.phase) < std::size(kPhaseLetters) ? static_cast<size_t>(t.phase) : 4];
    }
    if (f.acceleration != d.acceleration) append_vec(s, "acc", &f.acceleration.x, 3);
    if (f.stick != d.stick) append_vec(s, "stick", &f.stick.x, 2);
    append_bits(s, "pad", f.pad_buttons);
    append_bits(s, "padd", f.pad_down);
    append_bits(s, "padu", f.pad_up);
    if (f.focus_lost) s += " focus=lost";
    return s;
}

bool parse_replay_frame(std::string_view line, InputFrame& out, std::string& error) {
    // Fields are parsed into a local frame that starts from the defaults, so missing fields keep
    // them and `out` changes only when the whole line is valid.
    InputFrame f;
    size_t pos = 0;
    // Takes the next run of characters between spaces or tabs. `pos` lives outside the lambda, so
    // each call goes on where the last one stopped; false means the line is used up.
    auto next_token = [&](std::string_view& tok) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size()) return false;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        tok = line.substr(start, pos - start);
        return true;
    };
    std::string_view tok;
    if (!next_token(tok) || tok != "frame") {
        error = "expected a line starting with 'frame'";
        return false;
    }
    while (next_token(tok)) {
        // Splits at the first '=', so any later one belongs to the value and is left for the
        // field's parser to judge.
        const size_t eq = tok.find('=');
        if (eq == std::string_view::npos) {
            error = "field '" + std::string(tok) + "' has no '='";
            return false;
        }
        const std::string_view name = tok.substr(0, eq);
        const std::string_view v = tok.substr(eq + 1);
        bool ok = true;
        // Fields may come in any order. If a field other than touch is repeated, the last one
        // wins; each touch is appended.
        if (name == "dt") {
            ok = parse_floats(name, v, &f.dt, 1, error);
            if (ok && f.dt < 0.0f) {
                error = "dt: must not be negative";
                ok = false;
            }
        } else if (name == "screen") {
            std::string_view parts[2];
            long long w = 0, h = 0;
            // Both parts are checked as numbers before the range test, so w and h are compared
            // only once they have been read. The limits also make them fit an int.
            ok = split_commas(v, parts, 2) == 2 && parse_int(parts[0], w) && parse_int(parts[1], h) && w > 0 && h > 0 &&
                 w <= 65536 && h <= 65536;
            if (!ok) error = "screen: expected W,H in pixels (1 to 65536)";
            f.screen_size = {static_cast<int>(w), static_cast<int>(h)};
        } else if (name == "keys") {
            ok = parse_keys(name, v, f.keys, error);
        } else if (name == "down") {
            ok = parse_keys(name, v, f.keys_down, error);
        } else if (name == "up") {
            ok = parse_keys(name, v, f.keys_up, error);
        } else if (name == "mouse") {
            ok = parse_floats(name, v, &f.mouse_position.x, 2, error);
        } else if (name == "mdelta") {
            ok = parse_floats(name, v, &f.mouse_delta.x, 2, error);
        } else if (name == "wheel") {
            ok = parse_floats(name, v, &f.wheel, 1, error);
        } else if (name == "mb" || name == "mbd" || name == "mbu") {
            uint32_t bits = 0;
            // Three bits for left, right and middle, so the accepted values are 0 to 7 and fit the
            // uint8_t fields.
            ok = parse_bits(name, v, 3, bits, error);
            (name == "mb" ? f.mouse_buttons : name == "mbd" ? f.mouse_down : f.mouse_up) = static_cast<uint8_t>(bits);
        } else if (name == "touch") {
            // Tested before adding, so the sixteenth touch is accepted and a seventeenth fails the
            // line.
            if (f.touches.size() >= kMaxTouches) {
                error = "more than " + std::to_string(kMaxTouches) + " touches in one frame";
                return false;
            }
            Touch t;
            ok = parse_touch(v, t, error);
            f.touches.push_back(t);
        } else if (name == "acc") {
            ok = parse_floats(name, v, &f.acceleration.x, 3, error);
        } else if (name == "stick") {
            ok = parse_floats(name, v, &f.stick.x, 2, error);
        } else if (name == "pad" || name == "padd" || name == "padu") {
            uint32_t bits = 0;
            // One bit per PadButton: eight buttons allow values 0 to 255.
            ok = parse_bits(name, v, kPadButtonCount, bits, error);
            (name == "pad" ? f.pad_buttons : name == "padd" ? f.pad_down : f.pad_up) = bits;
        } else if (name == "focus") {
            ok = v == "lost";
            if (!ok) error = "focus: expected 'lost'";
            f.focus_lost = ok;
        } else {
            // An unknown name is an error rather than skipped, so a misspelt field cannot quietly
            // play back as its default.
            error = "unknown field '" + std::string(name) + "'";
            return false;
        }
        if (!ok) return false;
    }
    out = std::move(f);
    return true;
}

// frame() returns nothing, so a failed write is remembered by the writer and shows up in the
// result of close().
bool save_replay(const std::string& path, const std::vector<InputFrame>& frames, std::string& error) {
    ReplayWriter w;
    if (!w.open(path, error)) return false;
    for (const InputFrame& f : frames) w.frame(f);
    if (!w.close()) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

bool load_replay(const std::string& path, std::vector<InputFrame>& frames, std::string& error) {
    // Binary mode keeps line endings as they are in the file, which is why a trailing '\r' is
    // removed below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open replay file";
        return false;
    }
    // Collected apart from `frames`, so an error on a late line leaves the caller's list
    // unchanged.
    std::vector<InputFrame> loaded;
    // Lines are read into a buffer of the longest line accepted, so an endless line costs
    // no more than that before it is refused.
    std::vector<char> buffer(kMaxLine + 2);
    std::string_view line;
    size_t number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ": line " + std::to_string(number) + ": " + why;
        return false;
    };
    bool header = false;
    while (in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        ++number;
        // The count includes the newline, unless the file ended without one.
        const auto got = static_cast<size_t>(in.gcount());
        // "abc" with a newline gives a count of 4 and a length of 3; without one at the end of the
        // file both are 3.
        line = std::string_view(buffer.data(), in.eof() ? got : got - 1);
        // Tested before the '\r' is removed, so that character counts towards the limit.
        if (line.size() > kMaxLine) return fail("line longer than " + std::to_string(kMaxLine) + " characters");
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header) {
            const std::string_view l = line;
            // The header must be the very first line: comments and blank lines are skipped only
            // after it. substr shortens itself on a short line, so the comparison just fails, and
            // passing it guarantees that the substr below starts in range.
            if (l.substr(0, kReplayMagic.size() + 1) != std::string(kReplayMagic) + " ") {
                return fail("not a replay file (the first line must be 'parkade-replay 1')");
            }
            const std::string_view ver = l.substr(kReplayMagic.size() + 1);
            long long v = 0;
            const auto r = std::from_chars(ver.data(), ver.data() + ver.size(), v);
            // Everything after the space must be the number, so "1 " or "1a" is a bad version.
            if (r.ec != std::errc{} || r.ptr != ver.data() + ver.size()) {
                return fail("bad replay version '" + std::string(ver) + "'");
            }
            if (v != kReplayVersion) {
                return fail("replay version " + std::string(ver) + " is not supported (this build reads version " +
                            std::to_string(kReplayVersion) + ")");
            }
            header = true;
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        InputFrame f;
        std::string why;
        if (!parse_replay_frame(line, f, why)) return fail(why);
        loaded.push_back(std::move(f));
    }
    // getline also fails when nothing is left to read, but then it sets eof too. Failure without
    // eof means the buffer filled up first.
    if (in.fail() && !in.eof()) {
        // The buffer filled before the line ended: longer than any line we accept.
        ++number;
        return fail("line longer than " + std::to_string(kMaxLine) + " characters");
    }
    if (!header) {
        number = 1;
        return fail("not a replay file (the first line must be 'parkade-replay 1')");
    }
    frames = std::move(loaded);
    return true;
}

// ReplayWriter ---------------------------------------------------------------------------------

ReplayWriter::~ReplayWriter() {
    // The result is dropped here, but close() has already logged a failure.
    close();
}

bool ReplayWriter::open(const std::string& path, std::string& error) {
    // Finishes any earlier recording first, so a writer can be reused without leaking its file
    // handle.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = path + ": cannot write replay file: " + std::strerror(errno);
        return false;
    }
    path_ = path;
    frames_ = 0;
    failed_ = false;
    line_.reserve(512);
    const std::string header = std::string(kReplayMagic) + " " + std::to_string(kReplayVersion) + "\n";
    if (std::fputs(header.c_str(), file_) < 0) fail("write");
    return true;
}

// Ends the recording. The message is built before fclose, which could overwrite errno. Clearing
// file_ turns later frame() calls into no-ops, while failed_ stays set so close() still returns
// false.
void ReplayWriter::fail(const char* what) {
    if (!failed_) log::error("recording to '" + path_ + "' stopped: " + what + " failed: " + std::strerror(errno));
    failed_ = true;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void ReplayWriter::frame(const InputFrame& f) {
    if (!file_) return;
    line_ = format_replay_frame(f);
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) {
        fail("write");
        return;
    }
    // Counts only frames handed over in full. The flush comes after frames 60, 120 and so on,
    // which limits what a killed run loses without flushing every frame.
    ++frames_;
    if (frames_ % kFlushEvery == 0 && std::fflush(file_) != 0) fail("flush");
}

// May be called repeatedly: with no open file it just returns the remembered result, which is true
// for a writer that was never opened.
bool ReplayWriter::close() {
    if (file_) {
        // Flush and close are separate statements so that the file is closed even when the flush
        // fails.
        const bool ok = std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!ok || !closed) {
            if (!failed_) log::error("recording to '" + path_ + "': closing the file failed");
            failed_ = true;
        }
    }
    return !failed_;
}

}  // namespace engine
