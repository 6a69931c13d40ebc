// `parkade runs [--prefs FILE] [--content DIR] list | export LEVEL FILE.run | import FILE.run`:
// the kept runs beside the saved progress. export writes a level's best run to a file a player
// can carry; import keeps a run file as its level's best when it beats the one kept (a run of
// another version of the level, or a file that is not a run, is refused with one line).
#pragma once

#include <string>
#include <vector>

namespace app {

int run_runs_command(const std::vector<std::string>& args, const std::string& default_prefs);

}  // namespace app
