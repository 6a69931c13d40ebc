/*
 * Lists, exports and imports kept runs from the command line. Options are first separated from the
 * plain words, then the runs folder is derived from the store's path, and the words pick one
 * action. Status 2 means the words did not fit, 1 that the action failed.
 */
#include "app/runs_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/desktop.h"
#include "engine/core/log.h"
#include "game/game_state/run_store.h"

namespace app {
namespace {

// Returns the status it is given, so a caller can report and leave in one statement.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "parkade runs: %s\n", engine::log::printable(message).c_str());
    return status;
}

}  // namespace

int run_runs_command(const std::vector<std::string>& args, const std::string& default_prefs) {
    std::string prefs = default_prefs;
    std::optional<std::string> content_given;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Options may stand anywhere, and a repeated one overwrites the earlier. One with a
        // missing or empty value falls through to the plain words, where the count no longer fits:
        // "list --prefs" ends in the usage line.
        if ((args[i] == "--prefs" || args[i] == "--content") && i + 1 < args.size() && !args[i + 1].empty()) {
            (args[i] == "--prefs" ? prefs : content_given.emplace()) = args[i + 1];
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    const char* usage =
        "usage: parkade runs [--prefs FILE] [--content DIR] list | export LEVEL FILE.run | import FILE.run";
    if (rest.empty()) return fail(usage, 2);
    const std::filesystem::path store(prefs);
    // The runs folder sits beside the store: /a/prefs.sqlite gives /a/runs, and a bare file name
    // gives ./runs.
    const game::RunStore runs(
        ((store.has_parent_path() ? store.parent_path() : std::filesystem::path(".")) / "runs").string());
    std::string error;
    if (rest[0] == "list" && rest.size() == 1) {
        for (const std::string& f : runs.recent()) std::printf("%s\n", f.c_str());
        return 0;
    }
    if (rest[0] == "export" && rest.size() == 3) {
        if (!runs.export_best(rest[1], rest[2], error)) return fail(error, 1);
        std::printf("exported the best run of %s to %s\n", rest[1].c_str(), rest[2].c_str());
        return 0;
    }
    if (rest[0] == "import" && rest.size() == 2) {
        std::string missing;
        // Only import needs content, so list and export work without it.
        const std::optional<std::string> content = find_content(content_given, missing);
        if (!content) return fail(missing, 1);
        game::Run run;
        if (!runs.import_run(rest[1], *content, run, error)) return fail(error, 1);
        std::printf("imported a run of %s (%.2f s, %d hits) as its best\n", run.level.c_str(),
                    static_cast<double>(run.seconds), run.collisions);
        return 0;
    }
    return fail(usage, 2);
}

}  // namespace app
