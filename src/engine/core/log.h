// Engine log: info, warning and error lines to stderr, plus a capture sink for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace log {

void set_level(LogLevel level);
LogLevel level();
bool parse_level(std::string_view text, LogLevel& out);

// Every line is written as printable UTF-8: bytes of an invalid sequence and control
// characters (a file name or a JSON error may carry them) become \xNN.
void write(LogLevel level, std::string_view message);
std::string printable(std::string_view text);
inline void debug(std::string_view m) {
    write(LogLevel::Debug, m);
}
inline void info(std::string_view m) {
    write(LogLevel::Info, m);
}
inline void warning(std::string_view m) {
    write(LogLevel::Warning, m);
}
inline void error(std::string_view m) {
    write(LogLevel::Error, m);
}

// Every line written (at any level, whatever the stderr threshold) while a capture is
// alive is also kept here, so tests can assert the game's log lines.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view needle) const;
    void clear() { lines_.clear(); }
    // Keeps stderr quiet while capturing (tests that provoke errors on purpose).
    void silence(bool on) { silent_ = on; }

private:
    friend void write(LogLevel, std::string_view);
    std::vector<std::string> lines_;
    Capture* previous_ = nullptr;
    bool silent_ = false;
};

}  // namespace log
}  // namespace engine
