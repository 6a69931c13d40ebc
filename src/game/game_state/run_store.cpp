/*
 * Turns driven runs into JSON text files and back, and keeps them in one folder as numbered recent
 * files plus one best file per level. A finished run enters through keep(), which writes the
 * recent copy, trims old ones and then decides whether the level's best file is replaced. For
 * playback, best() passes the file's text through decode_run, then compares the level and its
 * version hash before handing out the poses. A store holds only the folder path, so the files are
 * read afresh at every call.
 */
#include "game/game_state/run_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/text_file.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Written into each run file and compared for equality on reading. After a change of this number
// decode_run refuses every file kept before, and keep() then overwrites the old bests as
// unreadable.
constexpr int kFormat = 1;
constexpr const char* kRecentStem = "recent-";

// Level ids become file names: "Baslangic/3" -> "Baslangic-3".
std::string file_stem(const std::string& level) {
    // The mapping cannot be reversed: "A/3" and "A-3" both give "A-3". For that reason best() also
    // compares the level stored inside the file.
    std::string out;
    for (char c : level) out += (c == '/' || c == '\\' || c == '.') ? '-' : c;
    return out;
}

// The type test has to come first, because get<double> throws on a string or null.
bool finite(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

}  // namespace

std::string run_level(Pack pack, int level) {
    const std::string_view suffix = pack_info(pack).suffix;
    return std::string(suffix.empty() ? "Day_Car" : suffix) + "/" + std::to_string(level);
}

bool better_run(const Run& a, const Run& b) {
    // Hits decide before time, so 0 hits in 90 s beats 1 hit in 40 s. Equal runs give false both
    // ways, which leaves the kept best in place on a tie.
    if (a.collisions != b.collisions) return a.collisions < b.collisions;
    return a.seconds < b.seconds;
}

std::string encode_run(const Run& run) {
    json poses = json::array();
    for (const RunPose& p : run.poses) {
        // Millimetres and four decimals of the rotation: exact enough, a third of the size.
        const auto r = [](float v, float k) { return std::round(v * k) / k; };
        // decode_run depends on this order: position x, y, z, then rotation x, y, z, w. With k =
        // 1000 a coordinate of 12.34567 becomes 12346 / 1000 = 12.346.
        poses.push_back({r(p.position.x, 1000), r(p.position.y, 1000), r(p.position.z, 1000), r(p.rotation.x, 1e4f),
                         r(p.rotation.y, 1e4f), r(p.rotation.z, 1e4f), r(p.rotation.w, 1e4f)});
    }
    const json doc = {{"parkadeRun", kFormat},  {"level", run.level},           {"content", run.content},
                      {"seconds", run.seconds}, {"collisions", run.collisions}, {"poses", std::move(poses)}};
    return doc.dump() + "\n";
}

bool decode_run(const std::string& text, Run& out, std::string& error) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not a run file (it is not JSON)";
        return false;
    }
    if (!doc.is_object() || doc.value("parkadeRun", 0) != kFormat) {
        error = "not a run file of this game";
        return false;
    }
    Run run;
    // Indexing a non-const object adds a null for a missing key, so an absent field fails the type
    // tests below. On a const document the same lookup would be undefined behaviour.
    const json& level = doc["level"];
    const json& content = doc["content"];
    const json& seconds = doc["seconds"];
    const json& collisions = doc["collisions"];
    const json& poses = doc["poses"];
    if (!level.is_string() || level.get<std::string>().empty() || !content.is_string() || !finite(seconds) ||
        !collisions.is_number_integer() || !poses.is_array()) {
        error = "the run file misses its level, version, time, hits or poses";
        return false;
    }
    run.level = level.get<std::string>();
    run.content = content.get<std::string>();
    run.seconds = seconds.get<float>();
    run.collisions = collisions.get<int>();
    if (run.seconds < 0.0f || run.collisions < 0) {
        error = "the run file has a negative time or hit count";
        return false;
    }
    // The recorder stops adding poses at kMaxRunPoses, so a run of exactly that length still
    // loads. The bound also limits the reserve below.
    if (poses.empty() || poses.size() > kMaxRunPoses) {
        error = "the run file has " + std::to_string(poses.size()) + " poses (1 to " + std::to_string(kMaxRunPoses) +
                " expected)";
        return false;
    }
    run.poses.reserve(poses.size());
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const json& p = poses[i];
        if (!p.is_array() || p.size() != 7 || !std::all_of(p.begin(), p.end(), finite)) {
            error = "pose " + std::to_string(i) + " of the run file is not seven numbers";
            return false;
        }
        RunPose pose;
        pose.position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        // The constructor takes w first while the file stores it last, hence index 6 before 3, 4
        // and 5.
        const glm::quat q{p[6].get<float>(), p[3].get<float>(), p[4].get<float>(), p[5].get<float>()};
        const float len = glm::length(q);
        // Rounding to four decimals moves the length slightly off 1, so a range is accepted and
        // the division below restores unit length. The negated test also refuses NaN, and a zero
        // rotation never reaches the division.
        if (!(len > 0.5f && len < 1.5f) || glm::length(pose.position) > 1.0e5f) {
            error = "pose " + std::to_string(i) + " of the run file is out of the world";
            return false;
        }
        pose.rotation = q / len;
        run.poses.push_back(pose);
    }
    // `out` is written only here, so a refused file leaves the caller's run as it was.
    out = std::move(run);
    return true;
}

std::string level_version(const std::string& content_dir, const std::string& level) {
    std::string text, error;
    const fs::path file = fs::path(content_dir) / "templates" / "levels" / (level + ".json");
    if (!engine::read_text_file(file.string(), text, error)) return "";
    // FNV-1a over the level's file: any edit of the level makes another version.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

RunStore RunStore::of(engine::Engine& eng) {
    if (!eng.has_prefs()) return RunStore("");
    const engine::PrefStore& prefs = eng.prefs();
    const std::string& path = prefs.path();
    // A session that writes no preference file gets an empty folder, and keep() and best() then
    // fail with a reason.
    if (path.empty() || path == ":memory:" || prefs.saving() == engine::PrefStore::Saving::Nothing) return RunStore("");
    const fs::path p(path);
    // A bare file name has no parent path, so "prefs.dat" leads to "./runs" and "save/prefs.dat"
    // to "save/runs".
    return RunStore(((p.has_parent_path() ? p.parent_path() : fs::path(".")) / "runs").string());
}

std::string RunStore::best_file(const std::string& level) const {
    // With an empty folder this is a bare relative name in the working directory, so the methods
    // here test folder_ before they read or write it.
    return (fs::path(folder_) / ("best-" + file_stem(level) + ".run")).string();
}

std::vector<std::string> RunStore::recent() const {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code form gives an empty range for a missing folder, so the list is empty before
    // the first run is kept.
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(kRecentStem, 0) == 0 && e.path().extension() == ".run") out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());  // the names count up
    return out;
}

std::vector<std::string> RunStore::bests() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("best-", 0) == 0 && e.path().extension() == ".run") out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int RunStore::export_bests(const std::string& folder, std::string& error) const {
    const std::vector<std::string> files = bests();
    if (files.empty()) {
        error = "no best run kept yet";
        return -1;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder \"" + folder + "\": " + ec.message();
        return -1;
    }
    int copied = 0;
    for (const std::string& file : files) {
        std::string text;
        Run run;
        // A damaged best run is left behind rather than carried.
        if (!engine::read_text_file(file, text, error) || !decode_run(text, run, error)) continue;
        if (!engine::write_text_file((fs::path(folder) / fs::path(file).filename()).string(), text, error)) return -1;
        ++copied;
    }
    if (copied == 0) error = "no best run could be read";
    return copied == 0 ? -1 : copied;
}

bool RunStore::keep(const Run& run, bool& best, std::string& error) const {
    best = false;
    if (folder_.empty()) {
        error = "this session saves nothing";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        error = "cannot make the folder \"" + folder_ + "\": " + ec.message();
        return false;
    }
    const std::string text = encode_run(run);
    std::vector<std::string> kept = recent();
    // The next number after the newest kept run, zero-padded so the names sort by age.
    long next = 0;
    if (!kept.empty()) {
        // "recent-000000041.run" loses its extension and prefix, "000000041" is read in base 10 as
        // 41, and the new run gets 42.
        const std::string last =
            fs::path(kept.back()).stem().string().substr(std::char_traits<char>::length(kRecentStem));
        next = std::strtol(last.c_str(), nullptr, 10) + 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s%09ld.run", kRecentStem, next);
    if (!engine::write_text_file((fs::path(folder_) / name).string(), text, error)) return false;
    kept.push_back((fs::path(folder_) / name).string());
    // The list already holds the new file, so with 21 entries the front one, the lowest number,
    // goes. A failed removal does not fail the call; that file is listed again next time.
    while (kept.size() > static_cast<std::size_t>(kRecentRuns)) {
        fs::remove(kept.front(), ec);
        kept.erase(kept.begin());
    }
    Run old;
    std::string why;
    std::string old_text;
    const bool have_old = engine::read_text_file(best_file(run.level), old_text, why) && decode_run(old_text, old, why);
    // A best from another version of the level is replaced however good it was, since best() would
    // refuse to play it. The recent copy is already on disk at this point and stays there even if
    // this write fails.
    if (!have_old || old.content != run.content || better_run(run, old)) {
        if (!engine::write_text_file(best_file(run.level), text, error)) return false;
        best = true;
    }
    return true;
}

bool RunStore::best(const std::string& level, const std::string& version, Run& out, std::string& error) const {
    if (folder_.empty()) {
        error = "this session keeps no runs";
        return false;
    }
    std::string text;
    if (!engine::read_text_file(best_file(level), text, error)) {
        error = "no best run of this level yet";
        return false;
    }
    Run run;
    if (!decode_run(text, run, error)) {
        error = best_file(level) + ": " + error;
        return false;
    }
    if (run.level != level) {
        error = best_file(level) + ": a run of level " + run.level + ", not " + level;
        return false;
    }
    if (run.content != version) {
        error = "the best run was driven on another version of this level; it is not played";
        return false;
    }
    out = std::move(run);
    return true;
}

bool RunStore::export_best(const std::string& level, const std::string& file, std::string& error) const {
    std::string text;
    if (folder_.empty() || !engine::read_text_file(best_file(level), text, error)) {
        error = "no best run of " + level + " to export";
        return false;
    }
    Run run;
    // Decoded only as a check, so a damaged file is not exported; the text goes out unchanged. The
    // level's version is not compared here, import_run does that.
    if (!decode_run(text, run, error)) {
        error = best_file(level) + ": " + error;
        return false;
    }
    return engine::write_text_file(file, text, error);
}

bool RunStore::import_run(const std::string& file, const std::string& content_dir, Run& imported,
                          std::string& error) const {
    std::string text;
    if (!engine::read_text_file(file, text, error)) return false;
    Run run;
    if (!decode_run(text, run, error)) {
        error = file + ": " + error;
        return false;
    }
    const std::string now = level_version(content_dir, run.level);
    if (now.empty()) {
        error = file + ": a run of level \"" + run.level + "\", which this game does not have";
        return false;
    }
    if (run.content != now) {
        error = file + ": a run of an older version of level " + run.level + "; it would not play the same";
        return false;
    }
    Run old;
    std::string why;
    // best() also fails for a damaged or outdated file. Each of these counts as no kept run, so
    // the import may replace it.
    const bool have_old = best(run.level, now, old, why);
    if (have_old && !better_run(run, old)) {
        error = file + ": the run kept for " + run.level + " is as good or better; nothing imported";
        return false;
    }
    if (folder_.empty()) {
        error = "this session keeps no runs";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!engine::write_text_file(best_file(run.level), text, error)) return false;
    imported = std::move(run);
    return true;
}

}  // namespace game
