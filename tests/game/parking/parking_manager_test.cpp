/*
 * Drives the parking managers of the game's packs frame by frame and checks what a finish or a
 * failure shows, pays and saves. A typical case builds a level with make_level, sets the bay flags
 * with park and runs 4.1 s, just past the 4-second countdown, before it reads prefs and scene
 * objects. Saved values that the manager should find go into prefs before make_level; collision
 * counts and rewards are set on it afterwards. Tables whose rows save data build a SpareLevel per
 * row, so that rows share neither prefs nor scene. Three function templates repeat one check for
 * several packs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/parking/parking_manager.h"
#include "game/parking/time_down.h"
#include "parking_fixture.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace {

using engine::SceneObject;
using parking_test::kFrame;
using parking_test::LevelFixture;

class ParkingManagerTest : public LevelFixture {};

TEST_F(ParkingManagerTest, CountdownRunsThreeToZeroAndScoresFourSecondsAfterParking) {
    auto* m = make_level<game::ParkingManager2>();
    run_seconds(1.0f);  // driving about first
    ASSERT_EQ(countdown->text, "3");
    park(*m, true);
    std::vector<std::string> shown;
    int frames = 0;
    // The cap of 400 frames is 8 s, twice the countdown, so a manager that never finishes fails
    // the checks below instead of hanging the test.
    while (!m->FinisheD && frames < 400) {
        eng.run_frame();
        ++frames;
        // A label is stored just when it changes, which reduces about 200 frames to the four texts
        // in their order.
        if (shown.empty() || shown.back() != countdown->text) shown.push_back(countdown->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    // 4 s counted from the first parked frame, give or take the float rounding of one frame.
    EXPECT_NEAR(frames * kFrame, 4.0f, 2.5f * kFrame);
    EXPECT_TRUE(finish_menu->active_self());
    EXPECT_FALSE(countdown_panel->active_self());
    EXPECT_FALSE(controls_canvas->enabled());
    EXPECT_EQ(marking->material().color, (engine::Color{0, 1, 0, 1}));
}

TEST_F(ParkingManagerTest, LeavingTheBayRestartsTheCountdownFromThree) {
    auto* m = make_level<game::ParkingManager2>();
    eng.run_frame();
    park(*m, true);
    run_seconds(2.0f);
    EXPECT_EQ(countdown->text, "2");
    // One cleared flag out of six is enough to break the parking, and one frame is enough for the
    // manager to react.
    m->tBack = false;  // the car rolls out for a moment
    eng.run_frame();
    EXPECT_EQ(countdown->text, "3");
    EXPECT_FALSE(countdown_panel->active_self());
    EXPECT_EQ(marking->material().color, (engine::Color{1, 0.7f, 0, 1})) << "still over the bay: amber";
    park(*m, true);
    // The 2 s of the first parking must not carry over: with them, 3.9 s more would make 5.9 s and
    // the level would already have scored.
    run_seconds(3.9f);
    EXPECT_FALSE(m->FinisheD) << "scored before 4 s of the second parking";
    run_seconds(0.2f);
    EXPECT_TRUE(m->FinisheD);
    EXPECT_EQ(prefs.get_int("TotalPassed"), 1);
}

TEST_F(ParkingManagerTest, ScoresOnceWhileTheCarStaysParked) {
    auto* m = make_level<game::ParkingManager2>();
    park(*m, true);
    // 12 s has room for about three countdowns, so a finish that repeated itself would show as a
    // TotalPassed above 1 and as Coins above 3.
    run_seconds(12.0f);
    EXPECT_EQ(prefs.get_int("TotalPassed"), 1);
    EXPECT_EQ(prefs.get_int("Coins"), 3);
    EXPECT_EQ(prefs.get_int("LevelXP"), 3);
}

TEST_F(ParkingManagerTest, CountdownPanelStaysHiddenWithoutCanLoadinnnButTheLevelScores) {
    auto* m = make_level<game::ParkingManager2>();
    // The flag governs the panel alone, not the countdown behind it.
    m->canLoadinnn = false;
    park(*m, true);
    // Checked halfway through, because a finish hides the panel anyway and a check at the end
    // would prove nothing about the flag.
    run_seconds(2.0f);
    EXPECT_FALSE(countdown_panel->active_self());
    run_seconds(2.1f);
    EXPECT_TRUE(m->FinisheD);
}

// One row per collision count: what a finish pays, shows and writes.
TEST_F(ParkingManagerTest, EachCollisionCountAppliesItsScoringRow) {
    struct Case {
        int collisions;
        int coins;          // with the default rewards 3, 2, 1, 0
        int stars_written;  // the level held 3 stars before
        int picture;        // star picture shown: 1..3, 0 none
        const char* sound;
        bool car_frozen;
    };
    // Row {1, 2, 2, 2, "success", true} reads: one collision pays 2 coins, replaces the 3 stored
    // stars with 2 and shows the second picture. A worse result therefore overwrites a better one,
    // while the rows for 3 and 4 collisions leave the stored 3 untouched.
    const Case cases[] = {
        {0, 3, 3, 3, "success", true},
        {1, 2, 2, 2, "success", true},
        {2, 1, 1, 1, "success", true},
        {3, 0, 3, 0, "failure", true},
        // Above every row: still a finish, but no reward, stars, sound or frozen car.
        {4, 0, 3, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("collisions " + std::to_string(c.collisions));
        parking_test::SpareLevel local;
        // The selected level index is the tail of the per-level keys: index 5 in pack 2 gives
        // "Stars2" + "5". The stored 3 stars let the later rows tell a lower write from no write.
        local.prefs.set_int("tepu2", 5);
        local.prefs.set_int("Stars25", 3);
        auto* m = local.make_level<game::ParkingManager2>();
        m->CollisionCount = c.collisions;
        LevelFixture::park(*m, true);
        local.run_seconds(4.1f);
        ASSERT_TRUE(m->FinisheD);
        EXPECT_EQ(local.prefs.get_int("Coins"), c.coins);
        EXPECT_EQ(local.prefs.get_int("LevelXP"), c.coins);
        EXPECT_EQ(local.prefs.get_int("Stars25"), c.stars_written);
        // A finish counts as passed whatever the collisions, even in the rows that pay nothing.
        EXPECT_EQ(local.prefs.get_int("TotalPassed"), 1);
        EXPECT_EQ(local.star1->active_self(), c.picture == 1);
        EXPECT_EQ(local.star2->active_self(), c.picture == 2);
        EXPECT_EQ(local.star3->active_self(), c.picture == 3);
        const engine::AudioSource* as = m->As.get();
        ASSERT_NE(as, nullptr);
        EXPECT_EQ(as->clip, c.sound);
        EXPECT_EQ(local.player_body->is_kinematic(), c.car_frozen);
        EXPECT_TRUE(local.finish_menu->active_self());
    }
}

// Every key of a finish (coins, stars, best time, unlock, statistics) lands in one commit, so
// a game killed at any moment keeps the whole finish or none of it.
template <class Manager>
void expect_finish_in_one_transaction(game::Pack pack) {
    // The keys come from the pack's own entry because packs name them differently.
    const game::PackInfo& info = game::pack_info(pack);
    SCOPED_TRACE(std::string(info.suffix));
    // The order of these locals matters. They are destroyed in reverse, so the level that uses the
    // store goes first, then the store, then the disk hook and the directory that its file lies
    // in.
    engine::prefs_test::TempDir dir;
    engine::prefs_test::FaultyDisk disk;
    engine::PrefStore store(dir.file("prefs.db"));
    parking_test::SpareLevel local;
    // From here on the level saves to the file and local.prefs stays out of use, so the checks
    // must read store.
    local.eng.set_prefs(&store);
    // Selection counts from 0 and the unlock value counts open levels, so 0 with 1 is the highest
    // open level. That makes the finish write the unlock key too, as one more value that has to
    // share the commit.
    store.set_int(info.selection_key, 0);
    store.set_int(info.unlock_key, 1);
    auto* m = local.make_level<Manager>();
    LevelFixture::park(*m, true);
    // Read after the set-up writes, so that their syncs are not counted. The difference then
    // covers the countdown frames and the finish, and a single sync means that the coins, stars,
    // times and unlock went out together.
    const int before = disk.syncs();
    local.run_seconds(4.1f);
    ASSERT_TRUE(m->FinisheD);
    EXPECT_EQ(disk.syncs() - before, 1);
    EXPECT_EQ(store.get_int("TotalPassed"), 1);
    EXPECT_EQ(store.get_int(info.unlock_key), 2);
    EXPECT_EQ(store.get_int("Coins"), 3);
}

// A finish the disk cannot keep: the panel shows nothing gained and the player reads why.
template <class Manager>
void expect_unsaved_finish_shows_nothing_gained(game::Pack pack, engine::prefs_test::FaultyDisk::Fault fault,
                                                const std::string& notice) {
    const game::PackInfo& info = game::pack_info(pack);
    SCOPED_TRACE(std::string(info.suffix) + " " + notice);
    engine::prefs_test::TempDir dir;
    engine::prefs_test::FaultyDisk disk;
    engine::PrefStore store(dir.file("prefs.db"));
    parking_test::SpareLevel local;
    local.eng.set_prefs(&store);
    store.set_int(info.selection_key, 0);
    store.set_int(info.unlock_key, 1);
    auto* m = local.make_level<Manager>();
    LevelFixture::park(*m, true);
    // The failed save is expected here, so its log output is captured and kept out of the test's
    // own output.
    engine::log::Capture capture;
    capture.silence(true);
    // Set after the selection and unlock writes, which have to succeed, and held through the whole
    // countdown so that it is in force at the moment of the finish.
    disk.set(fault);
    local.run_seconds(4.1f);
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    ASSERT_TRUE(m->FinisheD);
    EXPECT_TRUE(local.finish_menu->active_self()) << "the level was parked";
    EXPECT_EQ(local.reward_text->text, "0");
    EXPECT_FALSE(local.star1->active_self() || local.star2->active_self() || local.star3->active_self());
    EXPECT_EQ(local.eng.player_notice(), notice);
    // The store must give back the values from before the finish: no coins, the unlock still at 1
    // and no pass counted. A partly applied finish would show in one of the three.
    EXPECT_EQ(store.get_int("Coins"), 0);
    EXPECT_EQ(store.get_int(info.unlock_key), 1);
    EXPECT_EQ(store.get_int("TotalPassed"), 0);
}

TEST_F(ParkingManagerTest, AFinishTheDiskCannotKeepShowsNothingGainedAndSaysWhy) {
    using Fault = engine::prefs_test::FaultyDisk::Fault;
    // Packs and faults are paired rather than crossed: each call covers one pack and one fault,
    // and the notice has to name the matching cause.
    expect_unsaved_finish_shows_nothing_gained<game::ParkingManager2>(game::Pack::Two, Fault::DiskFull,
                                                                      "Could not save: the disk is full");
    expect_unsaved_finish_shows_nothing_gained<game::ParkingManagerBaslangic>(
        game::Pack::Baslangic, Fault::WriteFails, "Could not save: the disk failed to write");
}

TEST_F(ParkingManagerTest, AFinishIsSavedAsOneTransaction) {
    expect_finish_in_one_transaction<game::ParkingManager2>(game::Pack::Two);
    // This pack writes its unlock before the coins.
    expect_finish_in_one_transaction<game::ParkingManagerBaslangic>(game::Pack::Baslangic);
}

TEST_F(ParkingManagerTest, UnlockRuleOpensTheNextLevelOnlyAfterTheHighestOpenOne) {
    struct Case {
        int selection;
        int unlock;
        int unlock_after;
        int passed_after;
    };
    // A finish opens the next level when selection + 1 equals the unlock value: 2 + 1 = 3 opens a
    // fourth, while 0 + 1 is not 3. For INT_MAX that sum would overflow an int, so the last row
    // checks that the comparison copes with it.
    const Case cases[] = {
        {2, 3, 4, 1},                        // highest open level
        {0, 3, 3, 0},                        // an older level
        {INT_MAX - 1, INT_MAX, INT_MAX, 1},  // held at the top instead of wrapping
        {INT_MAX, INT_MAX, INT_MAX, 0},      // no level above the top: nothing opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selection " + std::to_string(c.selection) + " unlock " + std::to_string(c.unlock));
        parking_test::SpareLevel local;
        local.prefs.set_int("tepu3", c.selection);
        local.prefs.set_int("Level3", c.unlock);
        // With 3 stars stored and one collision, each row must end at 2 stars. This shows that
        // stars are written even when no level opens.
        local.prefs.set_int("Stars3" + std::to_string(c.selection), 3);
        auto* m = local.make_level<game::ParkingManager3>();
        m->CollisionCount = 1;
        LevelFixture::park(*m, true);
        local.run_seconds(4.1f);
        EXPECT_EQ(local.prefs.get_int("Level3"), c.unlock_after);
        // PassedLevels moves with the unlock rule, also when the unlock value is held at INT_MAX,
        // whereas TotalPassed grows with each finish.
        EXPECT_EQ(local.prefs.get_int("PassedLevels"), c.passed_after);
        EXPECT_EQ(local.prefs.get_int("TotalPassed"), 1);
        EXPECT_EQ(local.prefs.get_int("Stars3" + std::to_string(c.selection)), 2);
    }
}

TEST_F(ParkingManagerTest, NegativeSavedLevelIndexScoresWithoutPerLevelWrites) {
    prefs.set_int("tepu2", -1);
    // Zero is chosen because -1 + 1 equals it: by the unlock rule alone this finish would open a
    // level, so the value stays 0 only if a negative index is turned away first.
    prefs.set_int("Level2", 0);
    auto* m = make_level<game::ParkingManager2>();
    engine::log::Capture log;
    log.silence(true);
    park(*m, true);
    run_seconds(4.1f);
    EXPECT_TRUE(m->FinisheD);
    EXPECT_TRUE(log.contains("names no level"));
    EXPECT_EQ(prefs.get_int("Level2"), 0);
    EXPECT_FALSE(prefs.has_key("Stars2-1"));
    EXPECT_FALSE(prefs.has_key("Dakika2-1"));
    // The reward does not belong to a level, so it is still paid; just the keys that would carry
    // the index -1 are left out.
    EXPECT_EQ(prefs.get_int("Coins"), 3);
    EXPECT_EQ(m->ReadBestTime(), "Best Time : 00:00");
}

TEST_F(ParkingManagerTest, BestTimeKeepsTheMostTimeLeftComparedMinutesFirst) {
    struct Case {
        float stored_m, stored_s, clock_m, clock_s, want_m, want_s;
    };
    // In the second row the clock has fewer seconds, 5 against 50, but one minute more, so it
    // wins. In the third it has more seconds, 59 against 10, but a minute less, so neither value
    // may change; comparing the seconds by themselves would mix two readings.
    const Case cases[] = {
        {1, 20.5f, 1, 30.2f, 1, 30.2f},  // same minute, more seconds left
        {0, 50, 1, 5, 1, 5},             // a minute more: both replaced
        {2, 10, 1, 59, 2, 10},           // less time left: nothing written
        {1, 40, 1, 30, 1, 40},           // same minute, fewer seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored_m) + ":" + std::to_string(c.stored_s));
        parking_test::SpareLevel level;
        level.prefs.set_int("tepu4", 1);
        // Pack 4 stores minutes under "Dakika4" and seconds under "Saniye4", each followed by the
        // level index, here 1.
        level.prefs.set_float("Dakika41", c.stored_m);
        level.prefs.set_float("Saniye41", c.stored_s);
        // Without a time limit the clock keeps what it was given: that is the reading compared.
        auto* m = level.make_level<game::ParkingManager4>(false, c.clock_m, c.clock_s);
        LevelFixture::park(*m, true);
        level.run_seconds(4.1f);
        ASSERT_TRUE(m->FinisheD);
        EXPECT_FLOAT_EQ(level.prefs.get_float("Dakika41"), c.want_m);
        EXPECT_FLOAT_EQ(level.prefs.get_float("Saniye41"), c.want_s);
    }
}

// The stored best of an untimed level is its untouched clock; its finish menu shows instead how
// long the drive took, up to the moment the car stood parked (not the countdown after it).
TEST_F(ParkingManagerTest, LevelWithoutTimeLimitRecordsItsUntouchedClockAndShowsTheTimeTaken) {
    auto* m = make_level<game::ParkingManager2>();
    // 72.5 s of driving is shown as 01:12. If the countdown were included, the total would be
    // about 76.5 s and the text 01:16.
    run_seconds(72.5f);
    park(*m, true);
    run_seconds(4.1f);
    ASSERT_TRUE(m->FinisheD);
    // No level was selected in prefs, so the index reads as 0 and ends the key.
    EXPECT_FLOAT_EQ(prefs.get_float("Dakika20"), 0.0f);
    EXPECT_FLOAT_EQ(prefs.get_float("Saniye20"), 59.0f);
    EXPECT_EQ(m->ReadBestTime(), "Best Time : 00:59");
    EXPECT_EQ(current_text->text, "CurrentTime : 01:12");
    EXPECT_FALSE(best_text->object().active_self()) << "no best time to show";
}

TEST_F(ParkingManagerTest, ClockOfTwoFiftyNineRunsOutAfter177SecondsAndFailsTheLevel) {
    auto* m = make_level<game::ParkingManager2>(true, 2.0f, 59.0f);
    EXPECT_TRUE(clock_panel->active_self());
    // One frame takes 2:59 to 58.98 s, and the label cuts the fraction off, hence 02:58 at once.
    eng.run_frame();
    EXPECT_EQ(clock_text->text, "02:58");
    std::vector<std::string> labels;
    double failed_at = -1.0;
    // 10000 frames are 200 s, enough for the expected 177 s while still ending the loop if the
    // level never fails. failed_at stays negative until the failed menu opens.
    for (int i = 0; i < 10000 && failed_at < 0; ++i) {
        eng.run_frame();
        if (labels.empty() || labels.back() != clock_text->text) labels.push_back(clock_text->text);
        if (failed_menu->active_self()) failed_at = eng.time().time;
    }
    // 3 × 59 s plus a frame per boundary; never 60 s per minute.
    EXPECT_NEAR(failed_at, 177.0, 0.15);
    EXPECT_EQ(clock_text->text, "00:00");
    // Gives the position of a label in the order shown, or labels.size() if it never appeared. A
    // missing 02:00 therefore cannot satisfy the comparison below, since size + 1 is no position.
    const auto at = [&](const std::string& s) { return std::find(labels.begin(), labels.end(), s) - labels.begin(); };
    EXPECT_EQ(at("02:00") + 1, at("01:58")) << "the refill is 59 s, so 01:59 is never shown";
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "01:59"), labels.end());
    // Failing switches the manager component itself off, which ends its part in the level.
    EXPECT_FALSE(m->enabled());
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);
    EXPECT_TRUE(player_body->is_kinematic());
    EXPECT_FALSE(controls_canvas->enabled());
    EXPECT_EQ(m->As->clip, "failure");
}

TEST_F(ParkingManagerTest, ClockRunningOutDuringTheCountdownFailsAndNeverScores) {
    // The clock holds 2 s, less than the 4 s that the countdown needs, so it runs out while the
    // car is correctly parked.
    auto* m = make_level<game::ParkingManager2>(true, 0.0f, 2.0f);
    park(*m, true);
    // 6 s goes past the end of both, so a missing score means that the countdown was stopped, not
    // that it had yet to finish.
    run_seconds(6.0f);
    EXPECT_TRUE(failed_menu->active_self());
    EXPECT_FALSE(finish_menu->active_self());
    EXPECT_FALSE(m->FinisheD);
    EXPECT_EQ(prefs.get_int("TotalPassed"), 0);
    EXPECT_FALSE(countdown_panel->active_self());
    EXPECT_EQ(failed_reason->text, "Out of time");
}

TEST_F(ParkingManagerTest, CarOverTheBayButNotStraightShowsAmberAndTheHintUntilFullyIn) {
    auto* m = make_level<game::ParkingManager2>();
    const engine::Color amber{1, 0.7f, 0, 1};
    struct Case {
        bool body, front, back;
        engine::Color colour;
        bool hint;
    };
    // The rows run in order on one level, one frame each, so the fourth also shows that the amber
    // and the hint of the third are taken back. It has front and back set without the body flags,
    // which does not count as being over the bay. The parked row comes last and lasts a single
    // frame, far too short to score.
    const Case cases[] = {
        {false, false, false, engine::Color::white(), false},
        {true, false, true, amber, true},  // nose short of the front volume
        {true, true, false, amber, true},  // tail out, or crooked
        {false, true, true, engine::Color::white(), false},
        {true, true, true, engine::Color{0, 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << c.front << c.back);
        m->t0 = m->t1 = m->t2 = m->t3 = c.body;
        m->tFront = c.front;
        m->tBack = c.back;
        eng.run_frame();
        EXPECT_EQ(marking->material().color, c.colour);
        EXPECT_EQ(park_hint->active_self(), c.hint);
    }
}

TEST_F(ParkingManagerTest, TimeFailedCountsOnceAndNeverUndoesAScoredLevel) {
    auto* m = make_level<game::ParkingManager2>();
    // The first call ends the level; the second must find it ended and leave the count at 1.
    m->TimeFailed();
    m->TimeFailed();
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);

    // The level above has already failed, so the opposite order, scored first and failed
    // afterwards, needs a fresh one with its own prefs.
    parking_test::SpareLevel scored;
    auto* s = scored.make_level<game::ParkingManager2>();
    LevelFixture::park(*s, true);
    scored.run_seconds(4.1f);
    s->TimeFailed();
    EXPECT_EQ(scored.prefs.get_int("TotalFailed"), 0);
    EXPECT_FALSE(scored.failed_menu->active_self());
}

TEST_F(ParkingManagerTest, SecondCurrencyPackPaysGercekAndGlowsTheMarking) {
    prefs.set_int("tepu5", 0);
    prefs.set_int("Level5", 1);
    auto* m = make_level<game::ParkingManager5>();
    SceneObject* offer = make_menu("Offer", false);
    SceneObject* copy = make("BayCopy");
    auto* copy_image = copy->add_component<engine::Image>();
    // These references are set after the manager has been shown, so it has to read them when it
    // uses them rather than during its creation.
    m->OdukReklami = engine::ObjectRef(offer);
    m->ParkRendererCanvas = engine::ObjectRef(copy);
    // Chosen to differ from the default coin rewards 3, 2, 1, 0, so that a 7 in Gercek can come
    // from this table and not from the coins.
    m->gercekRewards = {7, 5, 2, 0};
    park(*m, true);
    eng.run_frame();
    // In this pack the bay's state goes to the emission colour and to the image copy of the
    // marking, so both are checked for the green that other packs put in the main colour.
    EXPECT_EQ(marking->material().get_color("_EmissionColor"), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(copy_image->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(marking->material().color, engine::Color::white()) << "the main colour is not the state here";
    run_seconds(4.1f);
    EXPECT_EQ(prefs.get_int("Gercek"), 7);
    EXPECT_EQ(prefs.get_int("LevelXPG"), 7);
    EXPECT_TRUE(offer->active_self());
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(controls_canvas->enabled()) << "these packs hide the controls instead";
    EXPECT_EQ(prefs.get_int("Level5"), 2);
}

TEST_F(ParkingManagerTest, SecondCurrencyExperienceGrowsOnlyWithoutCollisions) {
    auto* m = make_level<game::ParkingManagerBaslangic>();
    // One collision selects the second reward, 5. The currency is paid, but the experience that
    // equalled the reward in the collision-free case above stays at 0.
    m->CollisionCount = 1;
    m->gercekRewards = {7, 5, 2, 0};
    park(*m, true);
    run_seconds(4.1f);
    EXPECT_EQ(prefs.get_int("Gercek"), 5);
    EXPECT_EQ(prefs.get_int("LevelXPG"), 0);
    EXPECT_EQ(prefs.get_int("Starsbaslangic0"), 2);
}

TEST_F(ParkingManagerTest, PackZDisablesTheControlsCanvasOnTimeOut) {
    auto* m = make_level<game::ParkingManagerz>();
    m->TimeFailed();
    // The object stays active and just its canvas is switched off, the reverse of the packs that
    // hide the object and leave the canvas enabled.
    EXPECT_FALSE(controls_canvas->enabled());
    EXPECT_TRUE(controls->active_self());
}

TEST_F(ParkingManagerTest, UnsuffixedPackUsesTheScenesControllerAndHidesItAfterScoring) {
    // Puts a second object with the same tag into the scene, created before the fixture's
    // controls. If this pack searched by tag, it could pick up this one instead of the reference
    // set by the scene.
    SceneObject* neon = make("Neon");
    neon->set_tag("Neon");
    neon->add_component<engine::Canvas>();
    auto* m = make_level<game::ParkingManager>();
    run_seconds(0.1f);
    EXPECT_EQ(m->Controller.get(), controls);
    park(*m, true);
    run_seconds(4.1f);
    EXPECT_FALSE(controls->active_self());
    EXPECT_TRUE(controls_canvas->enabled());
}

TEST_F(ParkingManagerTest, SuffixedPacksTakeTheObjectTaggedNeonAsController) {
    auto* m = make_level<game::ParkingManager3>();
    EXPECT_EQ(m->Controller.get(), controls);
    m->Controller.reset();
    parking_test::SpareLevel other;
    auto* m2 = other.make_level<game::ParkingManager4>();
    EXPECT_EQ(m2->Controller.get(), other.controls);
}

// The keys a finish of level 4 writes, per pack, spelled out as saved games hold them.
template <class M>
void expect_level_four_keys(const char* selection, const char* stars, const char* minutes, const char* seconds,
                            const char* best_prefix) {
    SCOPED_TRACE(stars);
    parking_test::SpareLevel level;
    // The index 4 must end each of the per-level keys passed in, so "Stars2" becomes "Stars24".
    level.prefs.set_int(selection, 4);
    auto* m = level.template make_level<M>(true, 1.0f, 30.0f);
    LevelFixture::park(*m, true);
    level.run_seconds(4.1f);
    ASSERT_TRUE(m->FinisheD);
    EXPECT_EQ(level.prefs.get_int(stars), 3);
    EXPECT_FLOAT_EQ(level.prefs.get_float(minutes), 1.0f);
    // The clock starts at 1:30 and keeps running through the countdown of about 4 s. Slightly
    // under 26 s remain, which the label cuts to 25.
    EXPECT_NEAR(level.prefs.get_float(seconds), 26.0f, 0.1f);
    EXPECT_EQ(level.best_text->text, std::string(best_prefix) + "01:25 left");
}

TEST_F(ParkingManagerTest, EveryPackWritesItsOwnIrregularKeys) {
    // The keys are written out here instead of being read from pack_info, so a change to that
    // table fails the test rather than silently orphaning saved progress. They follow no common
    // pattern: this pack uses its full name for the stars but a plain "b" for the times.
    expect_level_four_keys<game::ParkingManagerBaslangic>("tepubaslangic", "Starsbaslangic4", "Dakikab4", "Saniyeb4",
                                                          "Best Time : ");
    expect_level_four_keys<game::ParkingManager2>("tepu2", "Stars24", "Dakika24", "Saniye24", "Best Time : ");
    expect_level_four_keys<game::ParkingManager3>("tepu3", "Stars34", "Dakika34", "Saniye34", "Best Time : ");
    expect_level_four_keys<game::ParkingManager4>("tepu4", "Stars44", "Dakika44", "Saniye44", "Best Time : ");
    expect_level_four_keys<game::ParkingManager5>("tepu5", "Stars54", "Dakika54", "Saniye54", "Best Time : ");
    expect_level_four_keys<game::ParkingManagerZaman>("tepu", "StarsZaman4", "Dakika4", "Saniye4", "");
    expect_level_four_keys<game::ParkingManagerz>("tepuz", "Starsz4", "Dakikaz4", "Saniyez4", "Best Time : ");
    expect_level_four_keys<game::ParkingManager>("LevelID", "Star4", "Minutes4", "Seconds4", "Best Time : ");
}

TEST_F(ParkingManagerTest, ScenesSeeEveryMemberUnderItsGameNameAndFieldNames) {
    const auto& reg = engine::TypeRegistry::global();
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> absent;
    };
    // The absent lists catch a field that spreads to a pack it does not belong to: OdukReklami
    // must exist in ParkingManager5 and must not in ParkingManager2.
    const Case cases[] = {
        {"ParkingManager2", {"Collision20", "Collision23", "t0", "tFront", "_text"}, {"OdukReklami", "_Obj"}},
        {"ParkingManagerZaman", {"CollisionZaman0", "CollisionZaman3"}, {"Collision500"}},
        {"ParkingManagerz", {"Collisionz0", "_Obj", "Controllerz"}, {"FinishScoreTextG"}},
        {"ParkingManager5",
         {"Collision50", "Collision500", "Collision533", "OdukReklami", "FinishScoreTextG", "ParkRendererCanvas"},
         {"_Obj"}},
        {"ParkingManagerBaslangic", {"CollisionBaslangic0", "CollisionBaslangic00", "CollisionBaslangic33"}, {}},
        {"ParkingManager", {"CollisionScore0", "CollisionScore3", "Controller"}, {"Collision0"}},
    };
    for (const Case& c : cases) {
        const engine::TypeInfo* info = reg.find(c.type);
        // A fatal check, because info is dereferenced in the loops that follow.
        ASSERT_NE(info, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(info->find_field(f), nullptr) << c.type << "." << f;
        for (const char* f : c.absent) EXPECT_EQ(info->find_field(f), nullptr) << c.type << "." << f;
    }
    // Matching fields alone would not prove that the name leads to the right class, so the
    // registered C++ type is compared as well.
    EXPECT_EQ(reg.find("ParkingManager5")->type, std::type_index(typeid(game::ParkingManager5)));
}

// The unsuffixed pack's clock lives in its own component beside the manager.
TEST_F(ParkingManagerTest, StandaloneClockShowsUnpaddedDigitsAndFailsTheManagerOnce) {
    auto* m = make_level<game::ParkingManager>();
    auto* clock = m->object().add_component<game::TimeDown>();
    engine::Text* label = make_label("Standalone");
    clock->_text = engine::Handle<engine::Text>(label);
    clock->minutes = 2.0f;
    clock->seconds = 6.0f;
    // One frame turns 6 s into 5.98 s, shown as a bare 5: this clock cuts the fraction off but
    // does not pad, unlike the manager's "02:58".
    eng.run_frame();
    EXPECT_EQ(label->text, "2:5");
    // Moves the clock close to its end instead of running two minutes of frames; the next 1 s
    // covers the remaining 0.5 s.
    clock->minutes = 0.0f;
    clock->seconds = 0.5f;
    run_seconds(1.0f);
    EXPECT_EQ(label->text, "0:00");
    EXPECT_TRUE(clock->stopped());
    EXPECT_TRUE(failed_menu->active_self());
    EXPECT_FALSE(m->enabled());
    // Another second after the failure shows that the stopped clock does not report it to the
    // manager again.
    run_seconds(1.0f);
    EXPECT_EQ(prefs.get_int("TotalFailed"), 1);
}

// ... and the finish records that clock as the level's best time, not the manager's own
// (which never runs in that pack and would always record 0:59).
TEST_F(ParkingManagerTest, StandaloneClockStopsOnceTheLevelIsScoredAndIsTheBestTime) {
    auto* m = make_level<game::ParkingManager>();
    auto* clock = m->object().add_component<game::TimeDown>();
    clock->minutes = 1.0f;
    clock->seconds = 6.0f;
    park(*m, true);
    // 8 s is twice the countdown. A clock that kept running after the finish would have used up
    // its 6 seconds and dropped into minute 0, which the reading of 01:01 below rules out.
    run_seconds(8.0f);
    EXPECT_TRUE(m->FinisheD);
    EXPECT_TRUE(clock->stopped());
    EXPECT_EQ(prefs.get_int("TotalFailed"), 0);
    EXPECT_FALSE(failed_menu->active_self());
    EXPECT_EQ(prefs.get_float("Minutes0"), 1.0f);
    EXPECT_NEAR(prefs.get_float("Seconds0"), 2.0f, 0.2f) << "6 s on the clock less the 4-second countdown";
    EXPECT_EQ(m->ReadCurrentTIme(), "CurrentTime : 01:01");
}

}  // namespace
