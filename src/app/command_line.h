// Parsing of the `parkade` command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
    static constexpr uint64_t kLast = UINT64_MAX;  // "last:FILE.png": the final frame of the run
    uint64_t frame = 0;
    std::string file;
};

struct Options {
    std::optional<std::string> scene;
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<float> fixed_dt;
    uint64_t seed = 1;
    std::optional<std::string> prefs;
    std::string content = "content";
    bool content_given = false;  // --content was on the command line
    std::optional<std::string> record;
    std::optional<std::string> replay;
    std::vector<Screenshot> screenshots;
    bool dev = false;
    std::string log_level = "info";
    bool fullscreen = false;
    std::optional<std::pair<int, int>> size;
    bool help = false;
    bool version = false;
    bool prefs_command = false;
    std::vector<std::string> prefs_args;  // after "prefs"
    bool runs_command = false;
    std::vector<std::string> runs_args;  // after "runs"
    bool content_command = false;
    std::vector<std::string> content_args;  // after "content"
};

// False with a one-line reason in `error` on an unknown flag or a bad value.
bool parse_command_line(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage_text();

}  // namespace app
