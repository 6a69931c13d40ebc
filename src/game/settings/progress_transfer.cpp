/*
 * Moves progress and best runs between the store and files in the folder that holds the saved
 * progress. Every export or import first asks folder() for that place and stops with a message
 * when it is empty. Results go to the message line through say, and import and export failures
 * also go to the log. Importing progress is meant as two steps, AskImport to open the dialog and
 * Import to act, with CancelImport closing the dialog for both outcomes.
 */
#include "game/settings/progress_transfer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/run_store.h"

namespace game {

// An empty path, the in-memory store and a store that saves nothing all give "". A bare file name
// has no parent, so "prefs.db" gives "." while "data/prefs.db" gives "data"; callers can thus
// treat "" purely as "no folder".
std::string ProgressTransfer::folder() const {
    const engine::PrefStore& prefs = engine().prefs();
    const std::string& path = prefs.path();
    if (path.empty() || path == ":memory:" || prefs.saving() == engine::PrefStore::Saving::Nothing) return "";
    const std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : ".";
}

void ProgressTransfer::say(const std::string& text) {
    if (engine::Text* t = message.get()) t->text = text;
}

// The message and dialog are reset on closing as well as on opening, so neither lingers until the
// next time the panel is shown.
void ProgressTransfer::Show(bool shown) {
    say("");
    CancelImport();
    object().set_active(shown);
}

void ProgressTransfer::Export() {
    const std::string dir = folder();
    if (dir.empty()) {
        say("Not exported: this session saves no progress to a file");
        return;
    }
    const std::string file = (std::filesystem::path(dir) / fileName).string();
    std::string error;
    if (!engine().prefs().export_json(file, error)) {
        engine::log::warning("progress: export failed: " + error);
        say("Not exported: " + error);
        return;
    }
    engine::log::info("progress: exported to " + file);
    say("Progress exported to " + file);
}

void ProgressTransfer::AskImport() {
    if (engine::SceneObject* c = confirm.get()) c->set_active(true);
}

void ProgressTransfer::CancelImport() {
    if (engine::SceneObject* c = confirm.get()) c->set_active(false);
}

void ProgressTransfer::Import() {
    // The dialog is closed before the checks, so every early return below leaves it hidden.
    CancelImport();
    const std::string dir = folder();
    if (dir.empty()) {
        say("Not imported: this session saves no progress to a file");
        return;
    }
    const std::filesystem::path base(dir);
    const std::string file = (base / fileName).string();
    const std::string backup = (base / backupName).string();
    std::error_code ec;
    // With the error code passed in, a failed file query counts as "no file" instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        say("Not imported: no file " + file + "; your progress is unchanged");
        return;
    }
    std::string error;
    // The order matters: the backup must be written while the store still holds the old progress,
    // and a failure here returns before import_json is reached.
    if (!engine().prefs().export_json(backup, error)) {
        engine::log::warning("progress: no backup before the import, nothing imported: " + error);
        say("Not imported: the backup failed (" + error + "); your progress is unchanged");
        return;
    }
    if (!engine().prefs().import_json(file, error)) {
        engine::log::warning("progress: import failed: " + error);
        say("Not imported: " + error + "; your progress is unchanged");
        return;
    }
    engine::log::info("progress: imported " + file + " (the progress before it is in " + backup + ")");
    say("Progress imported from " + file + "; the progress before it is in " + backup);
}

void ProgressTransfer::ExportRuns() {
    const std::string dir = folder();
    if (dir.empty()) {
        say("Not exported: this session keeps no runs");
        return;
    }
    const std::string out = (std::filesystem::path(dir) / runsFolder).string();
    std::string error;
    const int copied = RunStore::of(engine()).export_bests(out, error);
    // Only a negative count means failure; 0 is a success and is reported as "0 best runs
    // exported".
    if (copied < 0) {
        engine::log::warning("runs: export failed: " + error);
        say("Not exported: " + error);
        return;
    }
    engine::log::info("runs: exported " + std::to_string(copied) + " to " + out);
    say(std::to_string(copied) + (copied == 1 ? " best run" : " best runs") + " exported to " + out);
}

void ProgressTransfer::ImportRuns() {
    const std::string dir = folder();
    if (dir.empty()) {
        say("Not imported: this session keeps no runs");
        return;
    }
    const std::filesystem::path in = std::filesystem::path(dir) / runsFolder;
    std::vector<std::string> files;
    std::error_code ec;
    // A missing folder sets the error code and yields no entries, so it ends in the same "no run
    // files" message as an empty one.
    for (const auto& e : std::filesystem::directory_iterator(in, ec)) {
        if (e.path().extension() == ".run") files.push_back(e.path().string());
    }
    if (files.empty()) {
        say("Not imported: no run files in " + in.string() + "; your runs are unchanged");
        return;
    }
    // Directory order is unspecified; sorting makes the import order, and so the refusal that gets
    // reported, repeatable.
    std::sort(files.begin(), files.end());
    const RunStore store = RunStore::of(engine());
    int imported = 0;
    std::string refused;  // the file refused that is told, with its reason
    bool refused_not_better = false;
    int refusals = 0;
    // Each file stands alone: a refusal is counted and logged, and the loop goes on to the next.
    for (const std::string& file : files) {
        Run run;
        std::string error;
        if (store.import_run(file, engine().options().content_dir, run, error)) {
            ++imported;
            continue;
        }
        engine::log::info("runs: not imported: " + error);
        // Named by the file alone (the folder is the one the panel talks about); a file that
        // cannot be taken is told before one that is simply not better than the run kept.
        const bool not_better = error.find("as good or better") != std::string::npos;
        // The first refusal is kept, and replaced only when it was "not better" and the new one is
        // a different problem. With a.run not better, then b.run and c.run unreadable, b.run is
        // told and the count is 3. The distinction rests on the phrase searched for above, so it
        // must match the wording import_run uses.
        if (refusals++ == 0 || (!not_better && refused_not_better)) {
            refused_not_better = not_better;
            // Position 0 means the error starts with the full path, which is cut down to the file
            // name: "dir/a.run: reason" becomes "a.run: reason". Other errors are kept as they
            // are.
            refused = error.rfind(file, 0) == 0
                          ? std::filesystem::path(file).filename().string() + error.substr(file.size())
                          : error;
        }
    }
    std::string text = std::to_string(imported) + (imported == 1 ? " run imported" : " runs imported");
    // Example with two taken and one refused: "2 runs imported; 1 not (a.run: reason)".
    if (refusals > 0) {
        text += "; " + std::to_string(refusals) + " not (" + refused + ")";
    }
    say(text);
}

void register_progress_transfer(engine::TypeRegistry& reg) {
    // The operations are registered by name beside the fields, so renaming a method here does not
    // change the string it is known by.
    reg.add<ProgressTransfer>("ProgressTransfer")
        .field("message", &ProgressTransfer::message)
        .field("confirm", &ProgressTransfer::confirm)
        .field("fileName", &ProgressTransfer::fileName)
        .field("backupName", &ProgressTransfer::backupName)
        .field("runsFolder", &ProgressTransfer::runsFolder)
        .op("Show", &ProgressTransfer::Show)
        .op("Export", &ProgressTransfer::Export)
        .op("AskImport", &ProgressTransfer::AskImport)
        .op("Import", &ProgressTransfer::Import)
        .op("CancelImport", &ProgressTransfer::CancelImport)
        .op("ExportRuns", &ProgressTransfer::ExportRuns)
        .op("ImportRuns", &ProgressTransfer::ImportRuns);
}

}  // namespace game
