// End-to-end runs of the garage with the game's own scenes: the player's taps go to the real
// buttons, and the results are read back from the store, the labels and the next level.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "game/game_state/main_utility.h"
#include "game/parking/parking_manager.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

constexpr int kRimOnePrice = 800;  // coin price of rim 1 in the garage

// Opens the garage scene on a fresh store holding a chosen number of coins. The name picks the
// store file, so each test passes its own.
struct Garage {
    explicit Garage(const std::string& name, int coins, bool render = false) : run(e2e::temp_prefs(name), render) {
        run.input.quit_at_end = false;
        game::seed_first_run(run.prefs, 10000, 0);
        // Set after the seeding, so the test's amount stands whatever the seeding wrote, and
        // before the scene starts, so the garage opens with it.
        run.prefs.set_int("Coins", coins);
        EXPECT_TRUE(run.start("Garage"));
        run.run(3);
    }
    engine::SceneObject* at(const std::string& path) const { return run.engine->scene().find(path); }
    // A path that finds nothing counts as not shown, and an object under an inactive parent is not
    // shown either.
    bool shown(const std::string& path) const {
        engine::SceneObject* o = at(path);
        return o && o->active_in_hierarchy();
    }
    // A tap on a button the player can see.
    void tap(const std::string& path) {
        // A failed ASSERT leaves only this function: the failure is recorded and the calling test
        // carries on with its next line.
        engine::SceneObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
        auto* b = o->get_component<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->interactable) << path;
        b->click();
        // One frame passes so that the effects of the click can be read right after the tap.
        run.run(1);
    }
    // The path must lead to an object with a Text, since neither lookup is checked here.
    std::string text(const std::string& path) const { return at(path)->get_component<engine::Text>()->text; }

    GameRun run;
};

// Covers the boundary where the balance equals the price: 800 coins less 800 leaves 0, and the
// purchase must still go through.
TEST(GarageEndToEnd, APartBoughtWithExactlyItsPriceIsOwnedFittedAndPaidFor) {
    Garage g("part_exact", kRimOnePrice);
    g.tap("UI/Controls/MainMenu/Customize");
    ASSERT_TRUE(g.shown("UI/Customize/Rims"));
    EXPECT_TRUE(g.shown("UI/Customize/Rims/Item1/Lock"));
    EXPECT_FALSE(g.shown("UI/Customize/Rims/Item0/Lock"));
    EXPECT_EQ(g.text("UI/Customize/Rims/Item1/Price"), "800");
    g.tap("UI/Customize/Rims/Item1");
    EXPECT_TRUE(g.shown("UI/Customize/BuyPanel"));
    // The rim is already on the car while the buy panel is open, before anything is paid.
    EXPECT_TRUE(g.run.engine->find_with_tag("Player")->find_child("WheelFLModel/Rim1")->active_self());  // preview
    g.tap("UI/Customize/BuyPanel/Coins");
    EXPECT_EQ(g.run.prefs.get_int("Coins"), 0);
    // The store marks a bought part with 3, as it does a bought car; the ID key below holds the
    // number of the fitted rim.
    EXPECT_EQ(g.run.prefs.get_int("0Ring1"), 3);
    EXPECT_EQ(g.run.prefs.get_int("0RingID"), 1);
    EXPECT_FALSE(g.shown("UI/Customize/Rims/Item1/Lock"));
    EXPECT_FALSE(g.shown("UI/Customize/BuyPanel"));
    EXPECT_EQ(g.text("UI/TopBar/Coins/Amount"), "0");
}

// The other side of the same boundary: 799 coins against a price of 800 must leave the balance,
// the ownership and the fitted rim untouched.
TEST(GarageEndToEnd, OneCoinShortOpensTheOfferWindowAndChargesNothing) {
    Garage g("part_short", kRimOnePrice - 1);
    g.tap("UI/Controls/MainMenu/Customize");
    g.tap("UI/Customize/Rims/Item1");
    g.tap("UI/Customize/BuyPanel/Coins");
    EXPECT_TRUE(g.shown("UI/OfferCoins"));
    EXPECT_EQ(g.run.prefs.get_int("Coins"), kRimOnePrice - 1);
    EXPECT_NE(g.run.prefs.get_int("0Ring1"), 3);
    EXPECT_EQ(g.run.prefs.get_int("0RingID"), 0);
    g.tap("UI/OfferCoins/Close");
    EXPECT_FALSE(g.shown("UI/OfferCoins"));
}

// The garage opens with 1000 coins and the store then gains 5000 behind its back. The purchase
// must start from 6000 and leave 5200; charging a balance remembered from the opening would leave
// 200 and lose the reward.
TEST(GarageEndToEnd, ARewardWrittenWhileTheGarageIsOpenSurvivesTheNextPurchase) {
    Garage g("reward", 1000);
    g.run.prefs.set_int("Coins", g.run.prefs.get_int("Coins") + 5000);  // a rewarded video pays out
    g.tap("UI/Controls/MainMenu/Customize");
    g.tap("UI/Customize/Rims/Item1");
    g.tap("UI/Customize/BuyPanel/Coins");
    EXPECT_EQ(g.run.prefs.get_int("Coins"), 6000 - kRimOnePrice);
    EXPECT_EQ(g.text("UI/TopBar/Coins/Amount"), "5,200");
}

TEST(GarageEndToEnd, CarOneWithAnEngineUpgradeIsTheCarOfTheNextLevel) {
    constexpr int kCarOnePrice = 6000, kEngineLevelOnePrice = 400;
    // 6401 coins: the car leaves 401 and the engine level leaves 1, so the last coin shows that
    // each price was charged exactly once.
    Garage g("car_one", kCarOnePrice + kEngineLevelOnePrice + 1);
    g.tap("UI/Controls/SelectButtons/Next");
    EXPECT_EQ(g.run.engine->find_with_tag("Player")->name(), "Car1");
    EXPECT_EQ(g.text("UI/Controls/SelectButtons/Price/Value"), "6000");  // plain, as car prices are shown
    g.tap("UI/Controls/SelectButtons/Buy");
    EXPECT_EQ(g.run.prefs.get_int("Car1"), 3);
    g.tap("UI/Controls/MainMenu/Upgrade");
    g.tap("UI/Upgrades/Engine/Plus");
    EXPECT_EQ(g.run.prefs.get_int("Engine1"), 1);
    EXPECT_EQ(g.run.prefs.get_int("Coins"), 1);
    EXPECT_EQ(g.text("UI/Upgrades/Engine/Level"), "1 /10");
    g.tap("UI/Upgrades/Close");
    // The purchase does not bring the drive button; stepping away and back does.
    EXPECT_FALSE(g.shown("UI/Controls/SelectButtons/Drive"));
    g.tap("UI/Controls/SelectButtons/Prev");
    g.tap("UI/Controls/SelectButtons/Next");
    g.tap("UI/Controls/SelectButtons/Drive");
    // The level opens some frames after the tap, so this waits up to 20 frames and stops as soon
    // as the scene is active; the ASSERT below catches a wait that ran out.
    for (int i = 0; i < 20 && g.run.engine->active_scene_name() != "Baslangic"; ++i) g.run.run(1);
    ASSERT_EQ(g.run.engine->active_scene_name(), "Baslangic");
    g.run.run(2);
    engine::SceneObject* car = g.run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Car1");
    auto* vc = car->get_component<engine::kit::VehicleController>();
    EXPECT_FLOAT_EQ(vc->engine_power(), 1890.0f);  // level 1 of the Sedan's table
    EXPECT_FLOAT_EQ(vc->top_speed(), 72.0f);
    // The level found the spawned car's on-screen controls, not its underglow (also "Neon").
    auto* manager = g.run.engine->find_with_tag("Manager")->get_component<game::ParkingManagerBaslangic>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Controller.get(), car->find_child("Neon"));
}

// Spawns the garage's car 0 and the plain car side by side in a level, on a store without
// upgrades, and compares them with exact equality, since even a small difference would change how
// the levels drive.
TEST(GarageEndToEnd, CarZeroDrivesExactlyAsTheCarTheLevelsWereTunedWith) {
    GameRun run(e2e::temp_prefs("car_zero"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(1);
    // The two cars stand 80 units apart so that they cannot touch.
    engine::SceneObject* model = run.engine->scenes().instantiate("cars/Car0", {40, 1, 40});
    engine::SceneObject* plain = run.engine->scenes().instantiate("Car", {-40, 1, 40});
    ASSERT_TRUE(model && plain);
    run.run(1);
    const auto* a = model->get_component<engine::kit::VehicleController>();
    const auto* b = plain->get_component<engine::kit::VehicleController>();
    EXPECT_EQ(a->engine_power(), b->engine_power());
    EXPECT_EQ(a->top_speed(), b->top_speed());
    EXPECT_EQ(a->brake_power(), b->brake_power());
    EXPECT_EQ(model->get_component<engine::Rigidbody>()->mass, plain->get_component<engine::Rigidbody>()->mass);
}

// LEVELS, a pack, its first level, PLAY: the pack's own scene opens on that level with the
// chosen car spawned and driving. Rendered, as the garage's mirror then has a texture to leave.
struct PackEntry {
    // Object under UI/Packs/Choose to tap; it also names the test, so it must be unique and hold
    // only letters, digits or underscores.
    const char* button;
    // Object under UI/Packs that the button must bring up.
    const char* panel;
    // Scene that must be active after the confirmation; it also names the test's store.
    const char* scene;
};

class GarageEntersPack : public ::testing::TestWithParam<PackEntry> {};

TEST_P(GarageEntersPack, ItsButtonOpensItsLevelSelectAndPlaysTheFirstLevelWithTheCar) {
    const PackEntry& r = GetParam();
    // Asks for rendering, but where no offscreen GL is available build_runtime falls back to a run
    // without pictures and the test still goes through.
    Garage g(std::string("enter_") + r.scene, 10000, true);
    g.tap("UI/Controls/MainMenu/Levels");
    g.tap(std::string("UI/Packs/Choose/") + r.button);
    const std::string panel = std::string("UI/Packs/") + r.panel;
    ASSERT_TRUE(g.shown(panel));
    EXPECT_FALSE(g.shown(panel + "/Soon")) << "no COMING SOON cover";
    // On a fresh store the second level is locked, so the first one is the level to play.
    EXPECT_TRUE(g.shown(panel + "/Levels/Level1/Lock"));
    g.tap(panel + "/Levels/Level0");
    g.tap(panel + "/Confirm/Yes");
    for (int i = 0; i < 20 && g.run.engine->active_scene_name() != r.scene; ++i) g.run.run(1);
    ASSERT_EQ(g.run.engine->active_scene_name(), r.scene);
    g.run.run(2);
    engine::SceneObject* car = g.run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car->get_component<engine::kit::VehicleController>(), nullptr) << car->name();
    EXPECT_TRUE(g.run.engine->scene().find("Level0")->active_self());
}

constexpr PackEntry kPackEntries[] = {
    {"Pack3", "LS3", "3"},
    {"Packz", "LSz", "z"},
    {"PackClassic", "LSClassic", "Day_Car"},
};
INSTANTIATE_TEST_SUITE_P(Packs, GarageEntersPack, ::testing::ValuesIn(kPackEntries),
                         [](const ::testing::TestParamInfo<PackEntry>& i) { return std::string(i.param.button); });

}  // namespace

namespace {

// Reads how full a bar of the car card is drawn, with 1 as a full bar.
float fill(const Garage& g, const std::string& bar) {
    return g.at("UI/Controls/SelectButtons/CarCard/" + bar + "/Bar")->get_component<engine::Image>()->fillAmount;
}

// The card beside the price names the car on display and rates it as it drives: the sports car
// outruns the hatchback, and an engine upgrade bought shows on the acceleration bar.
TEST(GarageEndToEnd, TheCarCardNamesAndRatesTheCarOnDisplayWithItsUpgrades) {
    constexpr int kEngineLevelOnePrice = 400;
    // Enough for one engine level and no more: 401 coins less 400 leaves 1.
    Garage g("car_card", kEngineLevelOnePrice + 1);
    const std::string name = "UI/Controls/SelectButtons/CarCard/Name";
    EXPECT_EQ(g.text(name), "City Hatch");
    // Read before any switch or purchase, as the baseline for both the sports car and the upgraded
    // hatchback.
    const float hatch_speed = fill(g, "Speed"), hatch_acceleration = fill(g, "Acceleration");
    EXPECT_GT(hatch_speed, 0.05f);
    // A bar that was already full would leave the faster car no room to show a higher value.
    EXPECT_LT(hatch_speed, 1.0f);
    // Four steps lead from car 0 to the sports car, and the same four back again below. The extra
    // frames after the taps give the card time to settle before its bars are read.
    for (int i = 0; i < 4; ++i) g.tap("UI/Controls/SelectButtons/Next");
    g.run.run(10);
    EXPECT_EQ(g.text(name), "GT Sports");
    EXPECT_GT(fill(g, "Speed"), hatch_speed);
    EXPECT_GT(fill(g, "Acceleration"), hatch_acceleration);
    EXPECT_GT(fill(g, "Braking"), 0.05f);
    // Back on the owned hatchback, one engine level up.
    for (int i = 0; i < 4; ++i) g.tap("UI/Controls/SelectButtons/Prev");
    g.run.run(10);
    EXPECT_EQ(g.text(name), "City Hatch");
    g.tap("UI/Controls/MainMenu/Upgrade");
    g.tap("UI/Upgrades/Engine/Plus");
    ASSERT_EQ(g.run.prefs.get_int("Engine0"), 1);
    g.tap("UI/Upgrades/Close");
    g.run.run(10);
    EXPECT_EQ(g.text(name), "City Hatch");
    EXPECT_GT(fill(g, "Acceleration"), hatch_acceleration);
    // The engine level must move the acceleration bar alone; the speed bar has to return to its
    // baseline.
    EXPECT_FLOAT_EQ(fill(g, "Speed"), hatch_speed);
}

}  // namespace
