// Where a desktop run finds its content and keeps its saved progress.
//
// Content: --content DIR when given; otherwise the first folder holding build.json of
//   PROGRAM_DIR/../share/parkade/content   (installed with `cmake --install`)
//   PROGRAM_DIR/content                    (an unpacked folder)
//   PROGRAM_DIR/../content                 (a build folder inside the checkout)
//   ./content                              (started from the checkout)
// Saved progress: prefs.sqlite in one "parkade" folder of the user data folder
// (~/.local/share/parkade/ on Linux). A store left in the older doubled folder
// (.../Parkade/Parkade/) is copied over once, so no progress is lost.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// The content folder to run with; nullopt with `error` (one line naming --content) when none
// is found, or when `given` holds no build.json.
std::optional<std::string> find_content(const std::optional<std::string>& given, std::string& error);
// The candidates tried when no --content is given, in order.
std::vector<std::string> content_candidates();

// The preference store file of a desktop run (the folder is made when missing).
std::string default_prefs_path();

}  // namespace app
