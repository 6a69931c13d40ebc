/*
 * Checks what a new game's saved values look like and how the developer keys change them. Creating
 * the utility component seeds the engine's preference store, so the store has to be set on the
 * engine first; key taps take effect on the next frame. The tests then read the store directly, in
 * memory except where a full disk is simulated. The table of level packs is checked by itself,
 * without an engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/main_utility.h"
#include "game/game_state/pack.h"
#include "game/game_types.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace {

class MainUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.set_prefs(&prefs);
        eng.add_module(&input);
    }
    // Detaches the input before the members are destroyed.
    void TearDown() override { eng.remove_module(&input); }
    // Tests read the store as soon as this returns, without running a frame, so the seeding has to
    // happen while the component is being added.
    game::MainUtility* make_utility() { return eng.create_object("Utility")->add_component<game::MainUtility>(); }
    void press(engine::Key k) {
        input.tap(k);
        eng.run_frame();
    }

    engine::PrefStore prefs{":memory:"};
    engine::ScriptedInput input;
    // The dev option is what lets the developer keys work; the test for players builds its own
    // engine without it.
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f, .dev = true}};
};

TEST_F(MainUtilityTest, FirstRunOpensLevelZeroOfEveryPackAndSeedsTheWallet) {
    make_utility();
    // Goes through the pack table itself, so a pack added there is checked as well.
    for (const game::PackInfo& pack : game::kPacks) EXPECT_EQ(prefs.get_int(pack.unlock_key), 1) << pack.unlock_key;
    EXPECT_EQ(prefs.get_int("Coins"), 10000);
    EXPECT_EQ(prefs.get_int("Gercek"), 0);
    EXPECT_EQ(prefs.get_int("LevelXP"), 1);
    EXPECT_EQ(prefs.get_int("FirstRun"), 3);
    EXPECT_EQ(prefs.get_int("Car0"), 3);
    EXPECT_EQ(prefs.get_int("AmbientSound"), 3);
    // Variant 0 of every part for cars 0 to 49, keyed "<car><part>0".
    for (const char* key : {"0Ring0", "7Roof0", "49Doku0", "12Extradort0", "3Mirror0"})
        EXPECT_EQ(prefs.get_int(key), 3) << key;
    // Car 49 is the last one seeded, so the upper bound of 50 is exclusive.
    EXPECT_FALSE(prefs.has_key("50Ring0"));
}

TEST_F(MainUtilityTest, SeedingRunsUnlessTheMarkerHoldsThree) {
    struct Case {
        int marker;
        bool seeds;
    };
    // A marker that exists but is not 3 counts as a first run too, and seeding then overwrites
    // what was saved: Level3 goes from 9 to 1 and Coins from 55 to 10000. With 3 both stay.
    for (const Case c : {Case{1, true}, Case{-7, true}, Case{3, false}}) {
        SCOPED_TRACE(c.marker);
        engine::PrefStore store(":memory:");
        store.set_int("FirstRun", c.marker);
        store.set_int("Level3", 9);
        store.set_int("Coins", 55);
        game::seed_first_run(store, 10000, 0);
        EXPECT_EQ(store.get_int("Level3"), c.seeds ? 1 : 9);
        EXPECT_EQ(store.get_int("Coins"), c.seeds ? 10000 : 55);
    }
}

TEST_F(MainUtilityTest, SeedsTheDiskCannotTakeAreToldToThePlayerAndSeededAgainNextStart) {
    engine::prefs_test::TempDir tmp;
    engine::prefs_test::FaultyDisk disk;
    engine::PrefStore store(tmp.file("prefs.sqlite"));
    eng.set_prefs(&store);
    engine::log::Capture cap;
    cap.silence(true);
    // The fault covers only the first creation. It is lifted before the second, which stands for
    // the next start with room on the disk.
    disk.set(engine::prefs_test::FaultyDisk::Fault::DiskFull);
    make_utility();
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    EXPECT_EQ(eng.player_notice(), "Could not save: the disk is full");
    // The marker must not survive alone: a stored 3 would make the next start skip the seeding and
    // leave the other values missing for good.
    EXPECT_FALSE(store.has_key("FirstRun")) << "nothing of the seeds is kept";
    make_utility();
    EXPECT_EQ(store.get_int("FirstRun"), 3);
    EXPECT_EQ(store.get_int("Levelbaslangic"), 1);
    // The local store is destroyed at the end of the test while the engine lives on, so the
    // fixture's store is put back first.
    eng.set_prefs(&prefs);
}

TEST_F(MainUtilityTest, DeveloperKeyHEmptiesTheStoreAndTheNextCreationSeedsItAgain) {
    make_utility();
    engine::log::Capture log;
    // A value unlike the seeded one, so that 10000 further down can only come from a second
    // seeding.
    prefs.set_int("Coins", 4);
    press(engine::Key::H);
    // The marker goes with everything else, which is why the next creation seeds again.
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_TRUE(log.contains("delete_all"));
    make_utility();
    EXPECT_EQ(prefs.get_int("Coins"), 10000);
    EXPECT_EQ(prefs.get_int("LevelNumara"), 1);
    press(engine::Key::E);
    // The first utility is still alive beside the second, and each adds 14000 to the stored
    // balance: 10000 becomes 24000, then 38000.
    EXPECT_EQ(prefs.get_int("Coins"), 24000 + 14000) << "both utilities add their bonus";
}

TEST_F(MainUtilityTest, DeveloperKeysNeedDevButEscapeWorksForPlayers) {
    engine::PrefStore store(":memory:");
    engine::Engine player{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::ScriptedInput keys;
    player.set_prefs(&store);
    player.add_module(&keys);
    auto* utility = player.create_object("Utility")->add_component<game::MainUtility>();
    engine::SceneObject* menu = player.create_object("ExitMenu");
    menu->set_active(false);
    utility->exitMenu = engine::ObjectRef(menu);
    // H would empty the store and E would add coins, so the untouched 10000 and the marker show
    // that neither did anything before Escape opened the menu.
    for (engine::Key k : {engine::Key::H, engine::Key::E, engine::Key::Escape}) {
        keys.tap(k);
        player.run_frame();
    }
    EXPECT_EQ(store.get_int("Coins"), 10000);
    EXPECT_EQ(store.get_int("FirstRun"), 3);
    EXPECT_TRUE(menu->active_self());
    // Locals are destroyed in reverse order, so keys goes before player and has to be detached
    // while both exist.
    player.remove_module(&keys);
}

// The expected keys are written out in full, not built from the table, so changing an entry fails
// here. A value saved under the former spelling would no longer be found.
TEST(PackTableTest, IrregularKeysOfTheOddPacksAreSpelledAsSavedGamesHoldThem) {
    const game::PackInfo& b = game::pack_info(game::Pack::Baslangic);
    EXPECT_EQ(game::indexed_key(b.stars_stem, 3), "Starsbaslangic3");
    EXPECT_EQ(game::indexed_key(b.minutes_stem, 3), "Dakikab3");
    EXPECT_EQ(b.selection_key, "tepubaslangic");
    const game::PackInfo& z = game::pack_info(game::Pack::Zaman);
    EXPECT_EQ(z.selection_key, "tepu");
    EXPECT_EQ(z.unlock_key, "LevelNumara");
    EXPECT_EQ(game::indexed_key(z.stars_stem, 4), "StarsZaman4");
    EXPECT_EQ(game::indexed_key(z.seconds_stem, 4), "Saniye4");
    const game::PackInfo& none = game::pack_info(game::Pack::None);
    EXPECT_EQ(none.selection_key, "LevelID");
    EXPECT_EQ(none.unlock_key, "LevelNum");
    EXPECT_EQ(game::indexed_key(none.stars_stem, 5), "Star5");
    EXPECT_EQ(game::indexed_key(none.minutes_stem, 5), "Minutes5");
    // The pack None adds no suffix, so the member name comes back unchanged.
    EXPECT_EQ(game::member_name("ParkingManager", game::Pack::None), "ParkingManager");
    EXPECT_EQ(game::pack_info(game::Pack::Five).exit_scene, "anamenu");
}

}  // namespace
