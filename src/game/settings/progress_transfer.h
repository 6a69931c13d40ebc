// Progress a player can carry to another device: the settings screen's "Export progress" and
// "Import progress". Both go through the store's own JSON export and import (the paths of
// `parkade prefs export|import`): the export file is written whole or not at all, the import is
// one transaction that a bad file leaves untouched. The file sits beside the saved progress, in
// the user data folder; before an import the progress as it stands is exported to a backup
// file, and when that backup cannot be written nothing is imported.
//
// Best runs travel the same way: "Export best runs" copies every level's best run kept
// (run_store.h) into a folder beside the saved progress, and "Import runs" takes every run
// file of that folder that beats the run kept for its level; a file that is not a run, or a run
// of another version of its level, is named with the reason and changes nothing.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class ProgressTransfer : public engine::Component {
public:
    /// The line that says what happened (where the file went, or why nothing changed).
    /// [Default: none]
    engine::Handle<engine::Text> message;
    /// The dialog that asks before an import (shown by AskImport). [Default: none]
    engine::ObjectRef confirm;
    /// The file exported and imported, in the folder of the saved progress. [Default: "progress.json"]
    std::string fileName = "progress.json";
    /// The copy of the progress written before an import, in the same folder.
    /// [Default: "progress-backup.json"]
    std::string backupName = "progress-backup.json";
    /// The folder best runs are exported to and imported from, beside the saved progress.
    /// [Default: "shared-runs"]
    std::string runsFolder = "shared-runs";

    // Opens (a fresh message, no dialog) or closes the panel this is on.
    void Show(bool shown);
    void Export();
    void AskImport();
    void Import();
    void CancelImport();
    void ExportRuns();
    void ImportRuns();

    // The folder of the saved progress, or "" when this session saves nothing to a file.
    std::string folder() const;

private:
    void say(const std::string& text);
};

void register_progress_transfer(engine::TypeRegistry& reg);

}  // namespace game
