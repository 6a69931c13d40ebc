/*
 * Finds the two places a desktop run depends on: a folder with game content, recognised by its
 * build list, and the file for saved progress. The content search only looks at the disk and
 * reports failure as one line of text. The progress lookup also acts: it has the folder made and,
 * when no store is there yet, brings over an older one before the path is handed out.
 */
#include "app/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/browser.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kBuildList = "build.json";
constexpr const char* kPrefsFile = "prefs.sqlite";

// With the error_code form, a folder that cannot be read counts as holding no content instead of
// throwing.
bool holds_content(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / kBuildList, ec);
}

std::string program_dir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

// Copies a store (and its write-ahead log) from the folder older versions used, once.
void adopt_old_store(const std::string& new_file) {
    std::error_code ec;
    if (fs::exists(new_file, ec)) return;
    char* old_dir = SDL_GetPrefPath("Parkade", "Parkade");
    if (!old_dir) return;
    const fs::path old_file = fs::path(old_dir) / kPrefsFile;
    SDL_free(old_dir);
    if (!fs::is_regular_file(old_file, ec)) return;
    // SQLite's write-ahead log can hold commits not yet moved into the main file, so copying the
    // store alone could lose the latest progress. The log may be absent, which is no error.
    for (const char* suffix : {"", "-wal"}) {
        const fs::path from = old_file.string() + suffix;
        if (fs::exists(from, ec)) fs::copy_file(from, new_file + suffix, fs::copy_options::skip_existing, ec);
        if (ec) {
            engine::log::warning("saved progress in " + from.string() + " could not be copied to " + new_file + ": " +
                                 ec.message());
            // The new file's existence is what stops a later copy, so removing it lets the next
            // start try again. The warning is built first because this call overwrites `ec`.
            fs::remove(new_file, ec);
            return;
        }
    }
    engine::log::info("saved progress copied from " + old_file.string() + " to " + new_file);
}

}  // namespace

std::vector<std::string> content_candidates() {
    std::vector<std::string> out;
    const std::string exe = program_dir();
    if (!exe.empty()) {
        const fs::path p(exe);
        out.push_back((p / ".." / "share" / "parkade" / "content").lexically_normal().string());
        out.push_back((p / "content").lexically_normal().string());
        out.push_back((p / ".." / "content").lexically_normal().string());
    }
    out.push_back("content");
    return out;
}

std::optional<std::string> find_content(const std::optional<std::string>& given, std::string& error) {
    if (given) {
        // A folder the player named gets no fallback: if it is wrong the run stops, rather than
        // starting with other content.
        if (holds_content(*given)) return *given;
        error = "no game content in '" + *given + "' (it has no " + kBuildList +
                "); give the content folder with --content DIR";
        return std::nullopt;
    }
    const std::vector<std::string> tried = content_candidates();
    for (const std::string& dir : tried) {
        if (holds_content(dir)) return dir;
    }
    error = "no game content found (looked in";
    for (size_t i = 0; i < tried.size(); ++i) error += (i ? ", " : " ") + tried[i];
    error += "); give the content folder with --content DIR";
    return std::nullopt;
}

std::string default_prefs_path() {
    if constexpr (engine::platform::kBrowser) return kBrowserPrefsPath;
    std::string path = kPrefsFile;
    // An empty organisation gives one folder named after the game, not a folder in a folder.
    if (char* dir = SDL_GetPrefPath("", "parkade")) {
        path = std::string(dir) + kPrefsFile;
        SDL_free(dir);
        adopt_old_store(path);
    }
    return path;
}

}  // namespace app
