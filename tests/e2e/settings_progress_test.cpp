// Progress a player carries between devices, through the settings screen's PROGRESS panel:
// export writes a file beside the saved progress; import asks first, backs the progress up,
// and a file it cannot take leaves the progress exactly as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/run_store.h"
#include "tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameRun;

// A save folder of its own: the exported file lives beside the store.
struct SaveFolder {
    explicit SaveFolder(const std::string& name)
        : dir(fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SaveFolder() { fs::remove_all(dir); }
    std::string store() const { return (dir / "prefs.sqlite").string(); }
    fs::path file(const char* name) const { return dir / name; }
    fs::path dir;
};

void press(GameRun& run, const std::string& path) {
    engine::SceneObject* o = run.engine->find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    o->get_component<engine::Button>()->click();
    run.run(1);
}

std::string message(GameRun& run) {
    return run.engine->find("UI/ProgressPanel/Card/Message")->get_component<engine::Text>()->text;
}

// Key, type and value of every entry: "Coins=int:777 Volume=float:-12.5".
std::string listing(const engine::PrefStore& store) {
    std::string out;
    for (const engine::PrefEntry& e : store.entries()) {
        out += e.key + "=" + std::to_string(e.value.index()) + ":";
        if (const auto* i = std::get_if<int32_t>(&e.value)) out += std::to_string(*i);
        if (const auto* f = std::get_if<float>(&e.value)) out += std::to_string(*f);
        if (const auto* t = std::get_if<std::string>(&e.value)) out += *t;
        out += " ";
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SettingsProgress : ::testing::Test {
    void SetUp() override {
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start("Settings"));
        run.run(3);
        run.prefs.set_int("Coins", 777);
        run.prefs.set_float("Volume", -12.5f);
        press(run, "UI/ProgressButton");
        ASSERT_TRUE(run.engine->find("UI/ProgressPanel")->active_in_hierarchy());
    }
    void import_file(const std::string& text) {
        std::ofstream(folder.file("progress.json")) << text;
        press(run, "UI/ProgressPanel/Card/Import");
        ASSERT_TRUE(run.engine->find("UI/ProgressPanel/Confirm")->active_in_hierarchy()) << "import asks first";
        press(run, "UI/ProgressPanel/Confirm/Card/Yes");
        EXPECT_FALSE(run.engine->find("UI/ProgressPanel/Confirm")->active_in_hierarchy());
    }
    SaveFolder folder{"settings_progress"};
    GameRun run{folder.store()};
};

TEST_F(SettingsProgress, ExportWritesTheWholeProgressBesideTheSave) {
    press(run, "UI/ProgressPanel/Card/Export");
    const std::string exported = slurp(folder.file("progress.json"));
    EXPECT_NE(exported.find("\"Coins\": {\n    \"int\": 777"), std::string::npos) << exported;
    EXPECT_NE(message(run).find("Progress exported to " + folder.file("progress.json").string()), std::string::npos)
        << message(run);
    // What the file holds imports into a fresh device as the same progress.
    engine::PrefStore other(":memory:");
    std::string error;
    ASSERT_TRUE(other.import_json(folder.file("progress.json").string(), error)) << error;
    EXPECT_EQ(listing(other), listing(run.prefs));
}

TEST_F(SettingsProgress, AFileItCannotTakeLeavesTheProgressUntouched) {
    engine::log::Capture quiet;
    quiet.silence(true);
    const std::string before = listing(run.prefs);
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"not JSON", "{\"Coins\": {\"int\": 5}", "progress.json"},
        {"a wrong type after a good key", R"({"Coins": {"int": 5}, "Volume": {"float": "loud"}})", "Volume"},
        {"a number out of range", R"({"Coins": {"int": 99999999999}})", "Coins"},
        {"not an object", "[1, 2]", "progress.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        import_file(c.text);
        EXPECT_EQ(listing(run.prefs), before);
        EXPECT_EQ(message(run).rfind("Not imported: ", 0), 0u) << message(run);
        EXPECT_NE(message(run).find(c.says), std::string::npos) << message(run);
        EXPECT_NE(message(run).find("your progress is unchanged"), std::string::npos) << message(run);
    }
    fs::remove(folder.file("progress.json"));
    press(run, "UI/ProgressPanel/Card/Import");
    press(run, "UI/ProgressPanel/Confirm/Card/Yes");
    EXPECT_EQ(listing(run.prefs), before);
    EXPECT_NE(message(run).find("no file"), std::string::npos) << message(run);

    // NO in the dialog imports nothing, even a good file.
    std::ofstream(folder.file("progress.json")) << R"({"Coins": {"int": 5}})";
    press(run, "UI/ProgressPanel/Card/Import");
    press(run, "UI/ProgressPanel/Confirm/Card/No");
    EXPECT_EQ(run.prefs.get_int("Coins"), 777);
}

TEST_F(SettingsProgress, ImportBacksUpTheProgressFirstAndKeepsKeysTheFileLacks) {
    import_file(R"({"Coins": {"int": 5}, "Car3": {"int": 3}})");
    EXPECT_EQ(run.prefs.get_int("Coins"), 5);
    EXPECT_EQ(run.prefs.get_int("Car3"), 3);
    EXPECT_FLOAT_EQ(run.prefs.get_float("Volume"), -12.5f);
    EXPECT_EQ(message(run).rfind("Progress imported from ", 0), 0u) << message(run);
    engine::PrefStore backup(":memory:");
    std::string error;
    ASSERT_TRUE(backup.import_json(folder.file("progress-backup.json").string(), error)) << error;
    EXPECT_EQ(backup.get_int("Coins"), 777) << "the backup is the progress before the import";
    EXPECT_FALSE(backup.has_key("Car3"));
}

// Best runs through the same panel: exported into a folder beside the save, imported back on
// another device, a file that is no run (or a run of another version of its level) named with
// its reason while the good ones are taken.
TEST_F(SettingsProgress, BestRunsTravelThroughASharedFolderAndABadFileIsNamed) {
    engine::log::Capture quiet;
    quiet.silence(true);
    const game::RunStore runs((folder.dir / "runs").string());
    const fs::path shared = folder.dir / "shared-runs";
    press(run, "UI/ProgressPanel/Card/ExportRuns");
    EXPECT_EQ(message(run), "Not exported: no best run kept yet");

    game::Run best;
    best.level = "Baslangic/0";
    best.content = game::level_version(e2e::content_dir(), best.level);
    best.seconds = 2.0f;
    for (int i = 0; i < 100; ++i)
        best.poses.push_back({{0.0f, 0.6f, 0.1f * static_cast<float>(i)}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    std::string error;
    bool kept = false;
    ASSERT_TRUE(runs.keep(best, kept, error)) << error;
    press(run, "UI/ProgressPanel/Card/ExportRuns");
    EXPECT_EQ(message(run), "1 best run exported to " + shared.string());
    ASSERT_TRUE(fs::exists(shared / "best-Baslangic-0.run"));

    // Another device: no runs kept, and two files beside the good one that it cannot take.
    fs::remove_all(folder.dir / "runs");
    std::ofstream(shared / "a-bad.run") << "[]";
    game::Run old = best;
    old.level = "Baslangic/1";
    old.content = "a version of the level that is gone";
    std::ofstream(shared / "old.run") << game::encode_run(old);
    press(run, "UI/ProgressPanel/Card/ImportRuns");
    EXPECT_EQ(message(run), "1 run imported; 2 not (a-bad.run: not a run file of this game)") << message(run);
    game::Run back;
    ASSERT_TRUE(runs.best("Baslangic/0", best.content, back, error)) << error;
    EXPECT_EQ(back.poses.size(), best.poses.size());
    EXPECT_FALSE(fs::exists(runs.best_file("Baslangic/1"))) << "a run of another version was kept";

    // The same again: the run kept is as good, so nothing changes.
    press(run, "UI/ProgressPanel/Card/ImportRuns");
    EXPECT_EQ(message(run), "0 runs imported; 3 not (a-bad.run: not a run file of this game)");
    fs::remove(shared / "a-bad.run");
    press(run, "UI/ProgressPanel/Card/ImportRuns");
    EXPECT_EQ(message(run).rfind("0 runs imported; 2 not (old.run: a run of an older version", 0), 0u)
        << "a file that cannot be taken is told before one that is not better: " << message(run);
    fs::remove_all(shared);
    press(run, "UI/ProgressPanel/Card/ImportRuns");
    EXPECT_EQ(message(run).rfind("Not imported: no run files in ", 0), 0u) << message(run);
}

}  // namespace
