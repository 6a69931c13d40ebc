/*
 * Cleans, captures and filters log lines. A message is first turned into printable UTF-8, then
 * copied into the current capture, and last printed to stderr if its level reaches the threshold.
 * Captures form a stack through one global pointer, each remembering the one before it, so they
 * must be destroyed in reverse order of creation. Only the innermost one receives lines.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine::log {
namespace {
LogLevel g_level = LogLevel::Info;
Capture* g_capture = nullptr;

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug: ";
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Off:
            return "";
    }
    return "";
}

// Length of the well-formed UTF-8 sequence at the start of `s` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
size_t utf8_sequence(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // A smaller second byte would be overlong here; after 0xED, one above 0x9F would give a
        // surrogate, as ED A0 80 does for U+D800.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off at the end of the text is rejected before
    // its missing bytes are read.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return n;
}

bool is_control(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

bool already_printable(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence(text.substr(i));
        if (n == 0 || (n == 1 && is_control(static_cast<unsigned char>(text[i])))) return false;
        i += n;
    }
    return true;
}

}  // namespace

void set_level(LogLevel level) {
    g_level = level;
}
LogLevel level() {
    return g_level;
}

bool parse_level(std::string_view text, LogLevel& out) {
    struct Entry {
        std::string_view name;
        LogLevel level;
    };
    static constexpr Entry kLevels[] = {{"debug", LogLevel::Debug},
                                        {"info", LogLevel::Info},
                                        {"warning", LogLevel::Warning},
                                        {"error", LogLevel::Error},
                                        {"off", LogLevel::Off}};
    for (const auto& e : kLevels) {
        if (e.name == text) {
            out = e.level;
            return true;
        }
    }
    return false;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_sequence(text.substr(i));
        const auto c = static_cast<unsigned char>(text[i]);
        // Only one byte is escaped before decoding starts again at the next, so valid text after a
        // bad byte survives: 0xFF followed by "A" becomes \xffA.
        if (n == 0 || (n == 1 && is_control(c))) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

void write(LogLevel lvl, std::string_view message) {
    // Declared outside the block because message may end up viewing it until the end of the
    // function.
    std::string escaped;
    if (!already_printable(message)) {
        escaped = printable(message);
        message = escaped;
    }
    bool silent = false;
    if (g_capture) {
        g_capture->lines_.emplace_back(message);
        silent = g_capture->silent_;
    }
    // Off is the highest level and would pass any threshold, so it needs its own test.
    if (!silent && lvl >= g_level && lvl != LogLevel::Off) {
        // The explicit length is needed because a string_view need not end in a null byte.
        std::fprintf(stderr, "%s%.*s\n", prefix(lvl), static_cast<int>(message.size()), message.data());
    }
}

Capture::Capture() : previous_(g_capture) {
    g_capture = this;
}
Capture::~Capture() {
    g_capture = previous_;
}

bool Capture::contains(std::string_view needle) const {
    for (const auto& l : lines_) {
        if (l.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine::log
