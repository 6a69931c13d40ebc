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

void write(LogLevel lvl, std::string_view message) {
    bool silent = false;
    if (g_capture) {
        g_capture->lines_.emplace_back(message);
        silent = g_capture->silent_;
    }
    if (!silent && lvl >= g_level && lvl != LogLevel::Off) {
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
