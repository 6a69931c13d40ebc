#include "game/settings/progress_transfer.h"

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"

namespace game {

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
    if (!std::filesystem::is_regular_file(file, ec)) {
        say("Not imported: no file " + file + "; your progress is unchanged");
        return;
    }
    std::string error;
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

void register_progress_transfer(engine::TypeRegistry& reg) {
    reg.add<ProgressTransfer>("ProgressTransfer")
        .field("message", &ProgressTransfer::message)
        .field("confirm", &ProgressTransfer::confirm)
        .field("fileName", &ProgressTransfer::fileName)
        .field("backupName", &ProgressTransfer::backupName)
        .op("Show", &ProgressTransfer::Show)
        .op("Export", &ProgressTransfer::Export)
        .op("AskImport", &ProgressTransfer::AskImport)
        .op("Import", &ProgressTransfer::Import)
        .op("CancelImport", &ProgressTransfer::CancelImport);
}

}  // namespace game
