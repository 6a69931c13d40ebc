/*
 * Runs a small rim shop from end to end: the panel selects a rim, the shop sells it for coins or
 * gercek, and the tests compare the saved keys, the locks and windows, and the rims shown on the
 * car. The parts meet in the preference store, where "0Ring1" set to 3 means car 0 owns rim 1,
 * "0RingID" holds the fitted rim, and "Coins" and "Gercek" hold the balances. A purchase test
 * seeds the store, calls open(), then Select, then BuyItem or BuyItemG. The closing tests cover a
 * bad price, a saved rim that does not exist, and extras that fitting leaves alone.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "game/garage/part_fitting.h"
#include "game/garage/part_selection.h"
#include "game/garage/shop.h"
#include "game/garage/wallet.h"
#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::test {
namespace {

// Car 0 on display with rims 0..2 (rim 2 in both currencies), and a rim panel with locks.
class ShopTest : public GarageTest {
protected:
    // The template file must exist before open() loads a scene that refers to it by name. The rims
    // are children of the car, so their paths start with "Car/".
    void SetUp() override {
        write_template("Car", R"({"name": "Car", "tag": "Player", "components": [
            {"type": "T_Rings", "carID": 0, "Ring_0": ["R0"], "Ring_1": ["R1"], "Ring_2": ["R2"]}],
            "children": [{"name": "R0"}, {"name": "R1"}, {"name": "R2"}]})");
    }
    // Opens the garage with the car on display; `shop` adds fields to the shop.
    void open(const std::string& shop = "") {
        // The shop's lists run in parallel by rim index: rim 1 costs 800 coins or 3 gercek, has
        // the lock L1 and shows its price on P1. Text passed in `shop` lands inside the T_Shop
        // object after its last field, so it has to begin with a comma.
        std::string objects = "[" + wallet_objects() + R"(,
            {"name": "Car", "template": "Car"},
            {"name": "Window"}, {"name": "WindowG"}, {"name": "Back"},
            {"name": "L0"}, {"name": "L1"}, {"name": "L2"},
            {"name": "P0", "components": [{"type": "Text"}]}, {"name": "P1", "components": [{"type": "Text"}]},
            {"name": "P2", "components": [{"type": "Text"}]},
            {"name": "Shop", "components": [{"type": "T_Shop", "shopWindow": "Window", "gercekWindow": "WindowG",
              "buyArkaPlan": "Back", "ringPrice": [0, 800, 1500], "ringPriceG": [0, 3, 5],
              "ringLocks": ["L0", "L1", "L2"], "ringPriceTexts": ["P0", "P1", "P2"])" +
                              shop + R"(}]},
            {"name": "Panel", "components": [{"type": "T_RingSelection"}]}])";
        write_scene("Garage", objects);
        enter("Garage");
        frames(1);
        // Looked up again on every open(), because the purchase test enters the scene once per
        // case and must not keep pointers from the previous entry.
        panel = component<T_RingSelection>("Panel");
        shop_ = component<T_Shop>("Shop");
    }
    bool rim_shown(int i) const { return at("Car/R" + std::to_string(i))->active_self(); }

    T_RingSelection* panel = nullptr;
    T_Shop* shop_ = nullptr;
};

TEST_F(ShopTest, ThePanelPricesItsButtonsAndLocksWhatTheCarDoesNotOwn) {
    // The value 3 marks a rim as owned. Rims 0 and 2 therefore lose their locks, while rim 1 has
    // no key and keeps L1.
    prefs.set_int("0Ring0", 3);
    prefs.set_int("0Ring2", 3);
    prefs.set_int("0RingID", 2);
    open();
    EXPECT_EQ(text("P1"), "800");
    EXPECT_EQ(text("P2"), "1500");
    EXPECT_FALSE(shown("L0"));
    EXPECT_TRUE(shown("L1"));
    EXPECT_FALSE(shown("L2"));
    EXPECT_TRUE(rim_shown(2));  // the saved fitting
    EXPECT_FALSE(rim_shown(0));
}

TEST_F(ShopTest, BuyingWithCoinsChargesMarksAndFitsInOneGo) {
    struct Case {
        const char* name;
        int coins;
        bool bought;
    };
    const Case cases[] = {{"exactly the price", 800, true}, {"one coin short", 799, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a clean store the rim bought in the first case would still be owned in the
        // second, and Select(1) would fit it instead of opening the window.
        prefs.delete_all();
        prefs.set_int("0Ring0", 3);
        prefs.set_int("Coins", c.coins);
        open();
        // Rim 1 is not owned, so selecting it only displays it and opens the windows; no fitting
        // is saved. The choice reaches BuyItem through itemID.
        panel->Select(1);
        EXPECT_TRUE(rim_shown(1));  // a preview
        EXPECT_FALSE(prefs.has_key("0RingID"));
        EXPECT_TRUE(shown("Window"));
        EXPECT_EQ(shop_->itemID, 1);

        shop_->BuyItem();
        // With 800 coins the price leaves 0, the rim is marked 3 and becomes the saved fitting.
        // With 799 the balance is untouched, both rim keys read 0, the lock stays and the offer
        // window opens.
        EXPECT_EQ(prefs.get_int("Coins"), c.bought ? 0 : c.coins);
        EXPECT_EQ(prefs.get_int("0Ring1"), c.bought ? 3 : 0);
        EXPECT_EQ(prefs.get_int("0RingID"), c.bought ? 1 : 0);
        EXPECT_EQ(shown("L1"), !c.bought);
        EXPECT_EQ(shown("Offer"), !c.bought);
        EXPECT_EQ(text("Coins"), c.bought ? "0" : std::to_string(c.coins));
        // The coin window closes either way; the gercek window and background stay.
        EXPECT_FALSE(shown("Window"));
        EXPECT_TRUE(shown("WindowG"));
        EXPECT_TRUE(shown("Back"));
    }
}

TEST_F(ShopTest, BuyingWithGercekUsesItsOwnBalanceAndWindows) {
    prefs.set_int("Gercek", 5);
    prefs.set_int("Coins", 0);
    open();
    panel->Select(2);
    // Rim 2 costs 5 gercek, exactly the balance, so the purchase succeeds although there are no
    // coins.
    shop_->BuyItemG();
    EXPECT_EQ(prefs.get_int("Gercek"), 0);
    EXPECT_EQ(prefs.get_int("0Ring2"), 3);
    EXPECT_EQ(prefs.get_int("0RingID"), 2);
    // The reverse of BuyItem: here the gercek window and the background close and the coin window
    // stays.
    EXPECT_TRUE(shown("Window"));
    EXPECT_FALSE(shown("WindowG"));
    EXPECT_FALSE(shown("Back"));

    panel->Select(1);
    shop_->BuyItemG();  // 3 gercek, none left
    EXPECT_TRUE(shown("OfferG"));
    EXPECT_EQ(prefs.get_int("0Ring1"), 0);
}

TEST_F(ShopTest, TappingAnOwnedVariantFitsItSavesItAndClosesTheWindows) {
    prefs.set_int("0Ring0", 3);
    prefs.set_int("0Ring1", 3);
    open();
    // Rim 2 is not owned, so this leaves a preview on the car and open windows, both of which the
    // tap on the owned rim 1 has to undo.
    panel->Select(2);
    ASSERT_TRUE(shown("Window"));
    panel->Select(1);
    EXPECT_EQ(prefs.get_int("0RingID"), 1);
    EXPECT_TRUE(rim_shown(1));
    EXPECT_FALSE(rim_shown(2));
    EXPECT_FALSE(shown("Window") || shown("WindowG") || shown("Back"));
}

TEST_F(ShopTest, ARewardWrittenWhileTheGarageIsOpenSurvivesTheNextPurchase) {
    prefs.set_int("Coins", 300);
    open();
    // The price is 800, so a shop relying on the 300 read at opening would refuse the sale.
    // Charging the stored 1300 leaves 500.
    prefs.set_int("Coins", 300 + 1000);  // a rewarded video pays into the store
    panel->Select(1);
    shop_->BuyItem();
    EXPECT_EQ(prefs.get_int("Coins"), 500);
    EXPECT_EQ(prefs.get_int("0Ring1"), 3);
}

TEST_F(ShopTest, APurchaseTheDiskCannotCompleteLeavesNothingBehind) {
    engine::prefs_test::TempDir tmp;
    engine::prefs_test::FaultyDisk disk;
    engine::PrefStore store(tmp.file("prefs.sqlite"));
    // Installed before open() so that the garage reads and writes this file-backed store rather
    // than the fixture's.
    eng->set_prefs(&store);
    store.set_int("Coins", 2000);
    open();
    panel->Select(1);
    engine::log::Capture cap;
    cap.silence(true);
    ASSERT_TRUE(at("L1")->active_self());
    // The fault lasts only for the purchase. A sale changes the balance, the ownership and the
    // fitting together, and a partial save could take 800 coins without giving the rim, so all
    // three must read as they did before.
    disk.set(engine::prefs_test::FaultyDisk::Fault::DiskFull);
    shop_->BuyItem();
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    EXPECT_EQ(store.get_int("Coins"), 2000);
    EXPECT_EQ(store.get_int("0Ring1"), 0);
    EXPECT_FALSE(store.has_key("0RingID"));
    EXPECT_EQ(component<T_Money>("Wallet")->GetMoney(), 2000);  // memory follows the store
    EXPECT_TRUE(at("L1")->active_self()) << "the part is still locked: it is not the player's";
    EXPECT_EQ(eng->player_notice(), "Could not save: the disk is full");
    // The store is local to this test, so the engine has to point back at the fixture's before it
    // is destroyed.
    eng->set_prefs(&prefs);
}

TEST_F(ShopTest, ANegativePriceIsAContentError) {
    engine::log::Capture cap;
    cap.silence(true);
    // Prices are checked while the scene loads, and a single negative entry refuses the whole
    // scene. The message gives the field and the index, here [1] for the -5.
    write_scene("Garage", R"([{"name": "Shop", "components": [{"type": "T_Shop", "ringPrice": [0, -5]}]}])");
    EXPECT_FALSE(eng->scenes().load_scene("Garage"));
    EXPECT_TRUE(cap.contains("/ringPrice: [1]: a price is never below 0"));
}

TEST_F(ShopTest, ASavedFittingPastTheGroupsFallsBackToTheStockPartWithAWarning) {
    // The number is checked against the component's 12 groups, not the three the template fills.
    // The capture begins before open() because the warning is logged during it.
    prefs.set_int("0RingID", 999);
    engine::log::Capture cap;
    cap.silence(true);
    open();
    EXPECT_TRUE(rim_shown(0));
    EXPECT_FALSE(rim_shown(2));
    EXPECT_TRUE(cap.contains("T_Rings: saved fitted Ring 999 names none of 12; using 0"));
}

// Extras: groups 7..10 are permanent trim that fitting never hides; an empty group does nothing.
TEST_F(GarageTest, ExtrasGroupsSevenToTenStayAsTheModelStartsThem) {
    write_scene("Garage", R"([{"name": "Car", "components": [{"type": "T_Extras", "carID": 0, "Extra_0": ["Car/E0"],
        "Extra_3": ["Car/E3"], "Extra_8": ["Car/E8"]}], "children": [{"name": "E0"}, {"name": "E3"}, {"name": "E8"}]},
        {"name": "Roof", "components": [{"type": "T_Roof", "Roofs": []}]}])");
    // Extra 3 is the saved fitting, so E0 is hidden at the start and E3 shown. E8 is in group 8
    // and has to stay visible through this fitting and the next.
    prefs.set_int("0ExtraID", 3);
    enter("Garage");
    frames(1);
    EXPECT_FALSE(shown("Car/E0"));
    EXPECT_TRUE(shown("Car/E3"));
    EXPECT_TRUE(shown("Car/E8"));
    component<T_Extras>("Car")->fit(0);
    EXPECT_TRUE(shown("Car/E0"));
    EXPECT_FALSE(shown("Car/E3"));
    EXPECT_TRUE(shown("Car/E8"));
    component<T_Roof>("Roof")->Set(2, true);  // nothing to show, nothing breaks
}

}  // namespace
}  // namespace game::test
