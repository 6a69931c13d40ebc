#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "game/progression/level_loader.h"
#include "progression_fixture.h"

namespace game::test {
namespace {

class LevelLoaderTest : public ProgressionTest {
protected:
    // Pack 2's scene with `count` level roots R0.., all saved visible.
    void enter_pack_scene(int count) {
        std::string roots;
        for (int i = 0; i < count; ++i) roots += R"(, {"name": "R)" + std::to_string(i) + R"(", "active": true})";
        write_scene("z", R"([{"name": "Loader", "components": [{"type": "LevelLoader2", "Levels": )" +
                             paths("R", count) + "}]}" + roots + "]");
        enter("z");
        frames(1);
    }
};

TEST_F(LevelLoaderTest, ShowsExactlyTheStoredLevelClampedToTheList) {
    struct Case {
        std::optional<int> stored;
        int shown;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {2, 2},
        {4, 4},
        {5, 4},  // what "continue" stores after the last level: it is played again
        {9, 4},
        {-3, 0},  // never written by the game; a damaged store shows the first level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        prefs.delete_all();
        if (c.stored) prefs.set_int("tepu2", *c.stored);
        enter_pack_scene(5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(shown("R" + std::to_string(i)), i == c.shown) << i;
    }
}

TEST_F(LevelLoaderTest, EachPackReadsItsOwnSelectionKey) {
    // The unsuffixed pack's key is written by the unsuffixed level select; pack 2's must not leak.
    prefs.set_int("LevelID", 1);
    prefs.set_int("tepu2", 2);
    write_scene("Day_Car",
                R"([{"name": "Loader", "components": [{"type": "LevelLoader", "Levels": ["R0", "R1", "R2"]}]},
        {"name": "R0"}, {"name": "R1"}, {"name": "R2"}])");
    enter("Day_Car");
    frames(1);
    EXPECT_FALSE(shown("R0"));
    EXPECT_TRUE(shown("R1"));
    EXPECT_FALSE(shown("R2"));
}

TEST_F(LevelLoaderTest, AnEmptyListIsReportedNotIndexed) {
    engine::log::Capture log;
    log.silence(true);
    prefs.set_int("tepu2", 3);
    enter_pack_scene(0);
    EXPECT_TRUE(log.contains("has no level roots"));
}

}  // namespace
}  // namespace game::test
