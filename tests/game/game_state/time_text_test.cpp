/*
 * Pins the text forms of clock times and the arithmetic of saved counters at the limits of int.
 * The text functions turn plain numbers into strings, while add_saved_int reads and writes a
 * PrefStore, here held in memory.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/prefs/pref_store.h"
#include "game/game_state/saved_progress.h"
#include "game/game_state/time_text.h"

namespace {

TEST(TimeTextTest, ClockTextsPadBelowTenFloorSecondsAndNeverShowNegatives) {
    struct Case {
        float m, s;
        const char* padded;
        const char* plain;
    };
    // Seconds are floored before padding, so 9.99 reads 09, and -0.3 reads 0. Minutes keep their
    // fraction: 1.5 pads to 01.5.
    const Case cases[] = {
        {0, 59, "00:59", "0:59"}, {2, 58.99f, "02:58", "2:58"}, {12, 5.7f, "12:05", "12:5"},
        {0, 0, "00:00", "0:0"},   {0, -0.3f, "00:00", "0:0"},   {1.5f, 9.99f, "01.5:09", "1.5:9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::padded_clock_text(c.m, c.s), c.padded);
        EXPECT_EQ(game::plain_clock_text(c.m, c.s), c.plain);
    }
    EXPECT_EQ(game::stopwatch_text(1, 15, 25), "01 : 15 : 25");
}

TEST(SavedProgressTest, CountersSaturateInsteadOfWrapping) {
    engine::PrefStore prefs(":memory:");
    prefs.set_int("Coins", INT_MAX - 1);
    // INT_MAX - 1 + 14000 does not fit an int, so the sum stops at INT_MAX.
    game::add_saved_int(prefs, "Coins", 14000);
    EXPECT_EQ(prefs.get_int("Coins"), INT_MAX);
    prefs.set_int("Coins", INT_MIN + 1);
    game::add_saved_int(prefs, "Coins", -5);
    EXPECT_EQ(prefs.get_int("Coins"), INT_MIN);
    EXPECT_TRUE(game::is_highest_open_level(2, 3));
    EXPECT_FALSE(game::is_highest_open_level(INT_MAX, INT_MIN));  // no wrap-around match
}

}  // namespace
