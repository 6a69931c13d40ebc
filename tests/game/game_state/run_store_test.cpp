// Kept runs: what a run file must hold to be played, which runs are kept, and a run of another
// version of its level refused instead of played wrongly.
#include "game/game_state/run_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using KeptRun = game::Run;
using game::RunStore;

// A temporary directory with one small level in a content tree, removed again at the end. The
// process id keeps test processes running side by side apart, but within one process the path is
// fixed: a second Folder alive at the same time would wipe the first one's files.
struct Folder {
    Folder() : dir(fs::path(::testing::TempDir()) / ("runs_" + std::to_string(::getpid()))) {
        // Clears what an aborted process with the same id may have left, since old runs would
        // change which run is best.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "templates" / "levels" / "P");
        std::ofstream(dir / "content" / "templates" / "levels" / "P" / "0.json") << R"({"name": "Level0"})";
    }
    ~Folder() { fs::remove_all(dir); }
    std::string content() const { return (dir / "content").string(); }
    // The runs directory is not created by the fixture; keeping the first run has to work without
    // it.
    RunStore store() const { return RunStore((dir / "runs").string()); }
    fs::path dir;
};

// Builds a valid run of level P/0 whose five poses all differ: x grows by 0.25 and the turn about
// y by 0.1 rad, so pose 3 has x 0.75. A mix-up in the order of poses would show.
KeptRun run_of(float seconds, int collisions, const std::string& version) {
    KeptRun r;
    r.level = "P/0";
    r.content = version;
    r.seconds = seconds;
    r.collisions = collisions;
    for (int i = 0; i < 5; ++i)
        r.poses.push_back({{i * 0.25f, 0.5f, -1.0f}, glm::angleAxis(0.1f * i, glm::vec3(0, 1, 0))});
    return r;
}

TEST(RunFile, RoundTripsAndRefusesWhatIsNotAWholeSaneRun) {
    KeptRun back;
    std::string error;
    const KeptRun r = run_of(3.5f, 1, "abc");
    ASSERT_TRUE(game::decode_run(game::encode_run(r), back, error)) << error;
    EXPECT_EQ(back.level, "P/0");
    EXPECT_EQ(back.poses.size(), 5u);
    // The tolerances leave room for rounding in the text form.
    EXPECT_NEAR(back.poses[3].position.x, 0.75f, 1e-3f);
    // The dot product of two unit quaternions is 1 when they are equal and falls as they turn
    // apart, so one number compares the whole rotation.
    EXPECT_NEAR(glm::dot(back.poses[4].rotation, r.poses[4].rotation), 1.0f, 1e-4f);

    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    // A pose is seven numbers, three for position and four for rotation, so three are too few.
    // Poses are counted from 0 in the messages: the far one comes second and is reported as pose
    // 1.
    const Case cases[] = {
        {"not JSON", "{\"parkadeRun\": 1", "not JSON"},
        {"another kind of file", R"({"Coins": {"int": 5}})", "not a run file"},
        {"no poses", R"({"parkadeRun": 1, "level": "P/0", "content": "", "seconds": 1, "collisions": 0, "poses": []})",
         "0 poses"},
        {"a short pose",
         R"({"parkadeRun": 1, "level": "P/0", "content": "", "seconds": 1, "collisions": 0, "poses": [[1, 2, 3]]})",
         "pose 0"},
        {"a pose far away",
         R"({"parkadeRun": 1, "level": "P/0", "content": "", "seconds": 1, "collisions": 0,
             "poses": [[0, 0, 0, 0, 0, 0, 1], [1e9, 0, 0, 0, 0, 0, 1]]})",
         "pose 1"},
        {"negative hits",
         R"({"parkadeRun": 1, "level": "P/0", "content": "", "seconds": 1, "collisions": -2, "poses": [[0,0,0,0,0,0,1]]})",
         "negative"},
        {"no level", R"({"parkadeRun": 1, "content": "", "seconds": 1, "collisions": 0, "poses": [[0,0,0,0,0,0,1]]})",
         "misses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by the case before could satisfy the search below.
        error.clear();
        EXPECT_FALSE(game::decode_run(c.text, back, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(RunStoreTest, KeepsTheLastTwentyAndTheBestOfTheLevel) {
    Folder f;
    const RunStore store = f.store();
    // Runs are labelled with the version of the level as it is now, which is what best compares
    // them with.
    const std::string v = game::level_version(f.content(), "P/0");
    ASSERT_FALSE(v.empty());
    struct Step {
        float seconds;
        int collisions;
        bool best;
    };
    // Fewer hits beat a faster time; a slower run with as many hits is no better.
    const Step steps[] = {{20, 2, true}, {30, 1, true}, {25, 1, true}, {26, 1, false}, {40, 0, true}, {10, 3, false}};
    std::string error;
    // Each run is judged against the best so far, so the order matters. 25 s beats 30 s at one hit
    // each, 26 s then loses to 25 s, 40 s without a hit wins, and 10 s with three hits does not.
    for (const Step& s : steps) {
        bool best = false;
        ASSERT_TRUE(store.keep(run_of(s.seconds, s.collisions, v), best, error)) << error;
        EXPECT_EQ(best, s.best) << s.seconds << " s, " << s.collisions << " hits";
    }
    KeptRun kept;
    ASSERT_TRUE(store.best("P/0", v, kept, error)) << error;
    EXPECT_EQ(kept.collisions, 0);
    // None of these can be the best with four hits each, so they only push older runs out of the
    // recent list.
    for (int i = 0; i < 20; ++i) {
        bool best = false;
        ASSERT_TRUE(store.keep(run_of(50.0f + i, 4, v), best, error));
    }
    const std::vector<std::string> recent = store.recent();
    // 26 runs have been kept by now, so the six from the steps above must have dropped out.
    ASSERT_EQ(recent.size(), 20u);
    std::string text;
    // The list starts with the oldest run still kept, here the first of the last twenty, at 50 s.
    std::ifstream in(recent.front());
    text.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_TRUE(game::decode_run(text, kept, error));
    EXPECT_FLOAT_EQ(kept.seconds, 50.0f) << "the oldest runs went first";
}

TEST(RunStoreTest, ARunOfAnotherVersionOfItsLevelIsNeitherPlayedNorImported) {
    Folder f;
    const RunStore store = f.store();
    const std::string v = game::level_version(f.content(), "P/0");
    std::string error;
    bool best = false;
    ASSERT_TRUE(store.keep(run_of(20, 0, v), best, error));
    // Exported before the edit, so the file carries the version the level had then.
    ASSERT_TRUE(store.export_best("P/0", (f.dir / "shared.run").string(), error)) << error;

    // The level is edited: its kept run and the shared file are of the old version now.
    std::ofstream(f.dir / "content" / "templates" / "levels" / "P" / "0.json") << R"({"name": "Level0", "x": 1})";
    // The level's name did not change, so the version has to depend on the rest of the file too.
    const std::string now = game::level_version(f.content(), "P/0");
    ASSERT_NE(now, v);
    KeptRun kept;
    EXPECT_FALSE(store.best("P/0", now, kept, error));
    // The message tells this case apart from a level that has no run at all.
    EXPECT_NE(error.find("another version"), std::string::npos) << error;
    KeptRun imported;
    EXPECT_FALSE(store.import_run((f.dir / "shared.run").string(), f.content(), imported, error));
    EXPECT_NE(error.find("older version"), std::string::npos) << error;

    std::ofstream(f.dir / "broken.run") << "{";
    EXPECT_FALSE(store.import_run((f.dir / "broken.run").string(), f.content(), imported, error));
    // Import errors name the file, for a broken one as for a missing one, so the player knows
    // which was refused.
    EXPECT_NE(error.find("broken.run: not a run file"), std::string::npos) << error;
    EXPECT_FALSE(store.import_run((f.dir / "missing.run").string(), f.content(), imported, error));
    EXPECT_NE(error.find("missing.run"), std::string::npos) << error;
}

TEST(RunStoreTest, AnImportedRunBecomesTheBestOnlyWhenItIsBetter) {
    Folder f;
    const RunStore store = f.store();
    const std::string v = game::level_version(f.content(), "P/0");
    std::string error;
    bool best = false;
    ASSERT_TRUE(store.keep(run_of(20, 1, v), best, error));
    // Readable and of the right version, but slower than the kept 20 s at the same one hit, so it
    // is refused for that alone.
    std::ofstream(f.dir / "slower.run") << game::encode_run(run_of(30, 1, v));
    // Slower by 10 s than the kept run, yet better, because hits count before time.
    std::ofstream(f.dir / "cleaner.run") << game::encode_run(run_of(30, 0, v));
    KeptRun imported;
    EXPECT_FALSE(store.import_run((f.dir / "slower.run").string(), f.content(), imported, error));
    EXPECT_NE(error.find("nothing imported"), std::string::npos) << error;
    ASSERT_TRUE(store.import_run((f.dir / "cleaner.run").string(), f.content(), imported, error)) << error;
    KeptRun kept;
    ASSERT_TRUE(store.best("P/0", v, kept, error));
    EXPECT_EQ(kept.collisions, 0);
}

}  // namespace
