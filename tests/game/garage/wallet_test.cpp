/*
 * Checks how money is written, how the wallet changes a balance, and how a button grants free
 * coins after a wait. Balances live in the preference store under "Coins" and "Gercek"; a change
 * is added to the stored value, and GetMoney and the labels then follow it. The scene tests seed
 * the store, open a garage, and call the wallet or click the button before comparing the store
 * with the labels.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/garage/coin_buttons.h"
#include "game/garage/money_text.h"
#include "game/garage/wallet.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::test {
namespace {

TEST(MoneyText, TheWalletShowsSmallAmountsPlainAndLargeOnesGrouped) {
    struct Case {
        int32_t value;
        const char* wallet;
        const char* grouped;
    };
    // The two formats differ at 0 and at the lowest int32. That lowest value has no positive int32
    // counterpart, so grouping code that negated it first would overflow.
    const Case cases[] = {
        {0, "0", ""},  // the grouping pattern writes nothing for 0
        {50, "50", "50"},
        {51, "51", "51"},
        {-20, "-20", "-20"},
        {1000, "1,000", "1,000"},
        {1234567, "1,234,567", "1,234,567"},
        {std::numeric_limits<int32_t>::min(), "-2147483648", "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wallet_money(c.value), c.wallet) << c.value;
        EXPECT_EQ(grouped_money(c.value), c.grouped) << c.value;
    }
}

class WalletTest : public GarageTest {
protected:
    // Seed the balances before calling this: the labels are already written when it returns.
    T_Money* open_garage() {
        write_scene("Garage", "[" + wallet_objects() + "]");
        enter("Garage");
        frames(1);
        return component<T_Money>("Wallet");
    }
};

TEST_F(WalletTest, ChangesAddToTheStoredBalanceSoGrantsMadeElsewhereSurvive) {
    prefs.set_int("Coins", 1000);
    T_Money* wallet = open_garage();
    EXPECT_EQ(text("Coins"), "1,000");
    EXPECT_EQ(text("Gems"), "0");  // a missing key

    // Both calls take a difference and not a new balance, so 1000 becomes 1100 and then 1200.
    wallet->SetMoney(100);
    wallet->ChangeMoney(100);
    EXPECT_EQ(prefs.get_int("Coins"), 1200);  // added, never assigned

    // A rewarded video writes the store directly while the garage is open.
    prefs.set_int("Coins", prefs.get_int("Coins") + 5000);
    // The stored 6200 less 200 gives 6000. A wallet counting from its own last value of 1200 would
    // write 1000 and lose the grant.
    wallet->SetMoney(-200);
    EXPECT_EQ(prefs.get_int("Coins"), 6000);
    EXPECT_EQ(wallet->GetMoney(), 6000);
    EXPECT_EQ(text("Coins"), "6,000");
}

TEST_F(WalletTest, BalancesSaturateAtTheLimitsInsteadOfWrapping) {
    // Each balance starts 5 from its limit and is pushed 100 towards it, which would overshoot by
    // 95. Wrapping would turn a full balance into a debt, or a debt into a fortune.
    prefs.set_int("Coins", std::numeric_limits<int32_t>::max() - 5);
    prefs.set_int("Gercek", std::numeric_limits<int32_t>::min() + 5);
    T_Money* wallet = open_garage();
    wallet->SetMoney(100);
    wallet->SetMoneyG(-100);
    EXPECT_EQ(prefs.get_int("Coins"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(prefs.get_int("Gercek"), std::numeric_limits<int32_t>::min());
}

TEST_F(WalletTest, TheFreeCoinButtonGrantsOnceThenCoolsDownForItsSceneSetTime) {
    prefs.set_int("Coins", 0);
    // The click goes to the denemeee component on the button's own object, which pays into the
    // wallet named by tMoney and switches the button off again.
    write_scene("Garage", "[" + wallet_objects() + R"(,
        {"name": "Free", "components": [{"type": "Button", "onClick": [{"target": "Free", "component": "denemeee",
         "op": "param"}]}, {"type": "denemeee", "para": 500, "coolDown": 45,
         "paraTxt": "Label", "startButton": ".", "tMoney": "Wallet"}]},
        {"name": "Label", "components": [{"type": "Text"}]}])");
    enter("Garage");
    frames(1);
    EXPECT_EQ(text("Label"), " $");  // no coins: the pattern writes nothing
    auto* button = component<engine::Button>("Free");
    EXPECT_FALSE(button->interactable);
    // Time is counted in frames of 0.02 s: 2200 frames make 44 s, and the 52 that follow cover the
    // last second with two to spare for rounding.
    frames(static_cast<int>(44.0f / 0.02f));
    EXPECT_FALSE(button->interactable) << "a second before the scene's 45 s";
    frames(static_cast<int>(1.0f / 0.02f) + 2);
    ASSERT_TRUE(button->interactable);

    button->click();
    EXPECT_EQ(prefs.get_int("Coins"), 500);  // not 1000: the wallet's change is the only write
    EXPECT_EQ(component<T_Money>("Wallet")->GetMoney(), 500);
    EXPECT_EQ(text("Label"), "500 $");
    EXPECT_EQ(text("Coins"), "500");
    EXPECT_FALSE(button->interactable);
    button->click();  // refused while cooling down
    EXPECT_EQ(prefs.get_int("Coins"), 500);
}

}  // namespace
}  // namespace game::test
