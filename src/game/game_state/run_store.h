// The runs a player drove: every finished run of a level is kept (the last 20 and the best of
// each level) in "runs/" beside the saved progress, each file written whole or not at all. A
// run is the car's pose at every physics step from the start of the level, so a ghost or a
// replay of it follows the run step for step. A run remembers the version of the level it was
// driven on; a run of another version is refused with a message rather than played wrongly.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "game/game_state/pack.h"

namespace engine {
class Engine;
}

namespace game {

struct RunPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Run {
    std::string level;    // "Baslangic/3": the pack's level folder and the level's index
    std::string content;  // version of the level's file it was driven on
    float seconds = 0.0f;
    int collisions = 0;
    std::vector<RunPose> poses;  // one per physics step
};

inline constexpr int kRecentRuns = 20;
inline constexpr std::size_t kMaxRunPoses = 60000;  // twenty minutes at 50 steps a second

// The name runs give level `level` of `pack`: its level folder and index, "Baslangic/3" (the
// unsuffixed pack's levels lie in "Day_Car").
std::string run_level(Pack pack, int level);

// A better run: fewer hits, then less time.
bool better_run(const Run& a, const Run& b);

std::string encode_run(const Run& run);
// False with a one-line reason for anything that is not a whole, sane run.
bool decode_run(const std::string& text, Run& out, std::string& error);

// The version of a level: a hash of its file under content/templates/levels/ ("" when the
// level has no file of its own).
std::string level_version(const std::string& content_dir, const std::string& level);

class RunStore {
public:
    // Runs live in `folder`; an empty folder keeps nothing (a session that saves no progress).
    explicit RunStore(std::string folder) : folder_(std::move(folder)) {}
    // "runs" beside the engine's preference file.
    static RunStore of(engine::Engine& eng);
    const std::string& folder() const { return folder_; }

    // Keeps a finished run among the recent ones (the oldest beyond kRecentRuns go) and as its
    // level's best when it beats the best kept. `best` says whether it did.
    bool keep(const Run& run, bool& best, std::string& error) const;
    // The best run kept for `level`, of the level's current version.
    bool best(const std::string& level, const std::string& version, Run& out, std::string& error) const;
    std::vector<std::string> recent() const;  // file paths, oldest first
    std::vector<std::string> bests() const;   // file paths of every level's best run, by name

    // Copies every best run kept into `folder` (made if missing) under its own file name, each
    // file written whole or not at all. The number copied, or -1 with a reason.
    int export_bests(const std::string& folder, std::string& error) const;

    // Writes the best run of `level` to `file`; reads a run file and keeps it as its level's
    // best when it beats the one kept (a run of another version of the level is refused).
    bool export_best(const std::string& level, const std::string& file, std::string& error) const;
    bool import_run(const std::string& file, const std::string& content_dir, Run& imported, std::string& error) const;

    std::string best_file(const std::string& level) const;

private:
    std::string folder_;
};

}  // namespace game
