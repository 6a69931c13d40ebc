#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/progression/level_select.h"
#include "game/progression/progress_text.h"
#include "progression_fixture.h"

namespace game::test {
namespace {

struct PanelLayout {
    int levels = 3;           // best-time labels (levels shown)
    int locks = 3;            // lock covers
    int star_rows = 3;        // pictures per star row
    bool stars_shown = true;  // how the scene saved the star pictures
};

// A scene with one level-select panel "Panel" (locks L*, stars S1_* S2_* S3_*, labels T*), a
// hidden dialog "Dialog" and a hidden cover "Loading". `fields` are extra field entries.
std::string panel_scene(const std::string& type, const std::string& fields, PanelLayout layout = {}) {
    auto objects = [](const std::string& stem, int n, const std::string& extra) {
        std::string out;
        for (int i = 0; i < n; ++i) out += R"(, {"name": ")" + stem + std::to_string(i) + "\"" + extra + "}";
        return out;
    };
    const std::string star_state = layout.stars_shown ? R"(, "active": true)" : R"(, "active": false)";
    std::string children = R"({"name": "Spacer"})";
    children += objects("L", layout.locks, "");
    children += objects("S1_", layout.star_rows, star_state);
    children += objects("S2_", layout.star_rows, star_state);
    children += objects("S3_", layout.star_rows, star_state);
    children += objects("T", layout.levels, R"(, "components": [{"type": "Text", "text": "--:--"}])");
    std::string comp = R"({"type": ")" + type + R"(", "Locks": )" + paths("Panel/L", layout.locks) +
                       R"(, "star1Level": )" + paths("Panel/S1_", layout.star_rows) + R"(, "star2Level": )" +
                       paths("Panel/S2_", layout.star_rows) + R"(, "star3Level": )" +
                       paths("Panel/S3_", layout.star_rows) + R"(, "bestTime": )" + paths("Panel/T", layout.levels) +
                       R"(, "selectDialog": "Dialog", "loading": "Loading")";
    if (!fields.empty()) comp += ", " + fields;
    comp += "}";
    return R"([{"name": "Dialog", "active": false}, {"name": "Loading", "active": false},
              {"name": "Panel", "components": [)" +
           comp + R"(], "children": [)" + children + "]}]";
}

class LevelSelectTest : public ProgressionTest {
protected:
    // Pack 2's panel in the garage, started.
    LevelSelect2* garage_panel(PanelLayout layout = {}, const std::string& fields = R"("inGarage": true)") {
        write_scene("Garage", panel_scene("LevelSelect2", fields, layout));
        enter("Garage");
        frames(1);
        return component<LevelSelect2>("Panel");
    }
    std::string label(int level) const { return component<engine::Text>("Panel/T" + std::to_string(level))->text; }
};

// --- every pack reads and writes its own keys, under its own field names -------------------

template <class T>
struct PackOf;
template <Pack P>
struct PackOf<LevelSelectT<P>> {
    static constexpr Pack value = P;
};

template <class T>
class LevelSelectPackTest : public LevelSelectTest {};
using AllLevelSelects = ::testing::Types<LevelSelectBaslangic, LevelSelect2, LevelSelect3, LevelSelect4, LevelSelect5,
                                         LevelSelectZaman, LevelSelectz, LevelSelect>;
TYPED_TEST_SUITE(LevelSelectPackTest, AllLevelSelects);

TYPED_TEST(LevelSelectPackTest, ShowsTheSavedLevelsAndLoadsThePackSceneWithTheChoice) {
    constexpr Pack kPack = PackOf<TypeParam>::value;
    const PackInfo& pack = pack_info(kPack);
    const LevelSelectNames& names = kLevelSelectNames[static_cast<std::size_t>(kPack)];
    this->prefs.set_int(pack.unlock_key, 2);
    this->prefs.set_int(indexed_key(pack.stars_stem, 1), 3);
    this->prefs.set_float(indexed_key(pack.minutes_stem, 1), 3.0f);
    this->prefs.set_float(indexed_key(pack.seconds_stem, 1), 7.9f);
    // The per-pack field names must be the ones scene files use; the stored count wins at start.
    const std::string fields = R"("inGarage": true, ")" + std::string(names.open_count) + R"(": 99, ")" +
                               std::string(names.choice) + R"(": 0)";
    this->write_scene("Garage", panel_scene(member_name("LevelSelect", kPack), fields));
    this->enter("Garage");
    this->frames(1);
    auto* panel = this->template component<TypeParam>("Panel");
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(panel->openCount, 2);
    EXPECT_FALSE(this->shown("Panel/L0"));
    EXPECT_FALSE(this->shown("Panel/L1"));
    EXPECT_TRUE(this->shown("Panel/L2"));
    EXPECT_FALSE(this->shown("Panel/S1_0"));  // level 0 never played: no stars
    EXPECT_TRUE(this->shown("Panel/S3_1"));
    EXPECT_EQ(this->label(0), "00:00");
    EXPECT_EQ(this->label(1), "03:07");

    panel->SelectLevel(1);
    EXPECT_TRUE(this->shown("Dialog"));
    panel->SelectLevelNow();
    EXPECT_TRUE(this->shown("Loading"));
    this->frames(1);
    EXPECT_EQ(this->prefs.get_int(pack.selection_key), 1);
    EXPECT_EQ(this->eng->active_scene_name(), pack.scene);  // the default levelName
}

// --- locks ---------------------------------------------------------------------------------------

TEST_F(LevelSelectTest, LockCoversFollowTheSavedUnlockCount) {
    struct Case {
        std::optional<int> unlock;
        int open_covers;  // covers hidden, from level 0
    };
    const Case cases[] = {
        {std::nullopt, 0},  // never seeded: nothing is open
        {1, 1},             // the first-run count
        {3, 3},
        {7, 3},   // more open levels than covers: all open, nothing written past the end
        {-4, 0},  // a damaged store opens nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlock ? std::to_string(*c.unlock) : "missing");
        prefs.delete_all();
        if (c.unlock) prefs.set_int("Level2", *c.unlock);
        LevelSelect2* panel = garage_panel();
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown("Panel/L" + std::to_string(i)), i >= c.open_covers) << i;
    }
}

TEST_F(LevelSelectTest, SelectLevelAcceptsOnlyOpenLevels) {
    prefs.set_int("Level2", 3);
    struct Case {
        int id;
        bool accepted;
    };
    const Case cases[] = {{3, false}, {2, true}, {0, true}, {-1, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        LevelSelect2* panel = garage_panel();
        ASSERT_NE(panel, nullptr);
        panel->chosenID = 42;
        panel->SelectLevel(c.id);
        EXPECT_EQ(shown("Dialog"), c.accepted);
        EXPECT_EQ(panel->chosenID, c.accepted ? c.id : 42);
    }
}

TEST_F(LevelSelectTest, WithTheUnlockKeyMissingNoLevelReacts) {
    LevelSelect2* panel = garage_panel();
    ASSERT_NE(panel, nullptr);
    panel->SelectLevel(0);
    EXPECT_FALSE(shown("Dialog"));
}

// --- stars -----------------------------------------------------------------------------------------

TEST_F(LevelSelectTest, StarPicturesFollowTheSavedStars) {
    struct Case {
        std::optional<int> stars;
        bool scene_shown;  // how the scene saved the pictures
        bool s1, s2, s3;   // expected
    };
    const Case cases[] = {
        {3, false, true, true, true},
        {2, true, true, true, false},  // the third picture goes even though the scene
                                       // showed it
        {1, true, true, false, false},
        {0, true, false, false, false},
        {std::nullopt, true, false, false, false},
        {7, true, true, true, true},  // not a star count: the scene's state stays
        {7, false, false, false, false},
        {-1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stars ? std::to_string(*c.stars) : "missing") + (c.scene_shown ? " shown" : " hidden"));
        prefs.delete_all();
        if (c.stars) prefs.set_int("Stars20", *c.stars);
        ASSERT_NE(garage_panel(PanelLayout{.stars_shown = c.scene_shown}), nullptr);
        EXPECT_EQ(shown("Panel/S1_0"), c.s1);
        EXPECT_EQ(shown("Panel/S2_0"), c.s2);
        EXPECT_EQ(shown("Panel/S3_0"), c.s3);
    }
}

TEST_F(LevelSelectTest, ShortStarRowsAndLockListsAreSafe) {
    // A scene authored with fewer pictures and covers than labels: what exists is filled in.
    prefs.set_int("Level2", 3);
    for (int i = 0; i < 3; ++i) prefs.set_int(indexed_key("Stars2", i), 2);
    LevelSelect2* panel = garage_panel(PanelLayout{.levels = 3, .locks = 1, .star_rows = 1});
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(shown("Panel/L0"));
    EXPECT_TRUE(shown("Panel/S2_0"));
    EXPECT_FALSE(shown("Panel/S3_0"));
    EXPECT_EQ(label(2), "00:00");
}

// --- best times ----------------------------------------------------------------------------------

TEST(BestTimeText, MinutesAndFlooredSecondsWithLeadingZeros) {
    struct Case {
        float minutes, seconds;
        const char* text;
    };
    const Case cases[] = {
        {3, 7.9f, "03:07"},                     // seconds floor, never round up
        {12, 45.2f, "12:45"}, {0, 0, "00:00"},  // never played
        {10, 9.99f, "10:09"}, {9, 10, "09:10"}, {0, 59.999f, "00:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(best_time_text(c.minutes, c.seconds), c.text) << c.minutes << " " << c.seconds;
}

TEST_F(LevelSelectTest, LabelsReadEachLevelsOwnKeys) {
    prefs.set_float("Dakika20", 12.0f);
    prefs.set_float("Saniye20", 45.2f);
    prefs.set_float("Dakika22", 3.0f);
    prefs.set_float("Saniye22", 7.9f);
    ASSERT_NE(garage_panel(), nullptr);
    EXPECT_EQ(label(0), "12:45");
    EXPECT_EQ(label(1), "00:00");
    EXPECT_EQ(label(2), "03:07");
}

}  // namespace
}  // namespace game::test
