// The finish menu of the packs that pay the second currency offers a rewarded video: parked
// by the autopilot, the player presses the offer, watches the video to its end and is paid
// once, on top of the level's own reward.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/kit/ads/simulated_ads.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/ads/rewarded_ads.h"
#include "game/game_state/pack.h"
#include "game/parking/parking_manager.h"
#include "game/vehicle/autopilot.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

struct OfferPack {
    game::Pack pack;
    const char* scene;
};

// Test names and failure messages show the scene, not the bytes of the row.
void PrintTo(const OfferPack& p, std::ostream* os) {
    *os << p.scene;
}

constexpr OfferPack kOfferPacks[] = {
    {game::Pack::Baslangic, "Baslangic"},
    {game::Pack::Five, "5"},
};

constexpr int kFrameLimit = 6000;

class FinishOffer : public testing::TestWithParam<OfferPack> {};

TEST_P(FinishOffer, AWatchedVideoPaysOnceOnTopOfTheLevelsReward) {
    const OfferPack& p = GetParam();
    const auto path = e2e::temp_prefs(std::string("offer_") + p.scene);
    ASSERT_NO_FATAL_FAILURE(e2e::first_start(path));
    GameRun run(path);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start(p.scene));
    auto* pilot = run.engine->find("Level0/Route")->get_component<game::Autopilot>();
    ASSERT_NE(pilot, nullptr);
    pilot->Drive();
    engine::SceneObject* finish = run.engine->find("HUD/FinishMenu");
    ASSERT_NE(finish, nullptr);
    for (int frame = 0; frame < kFrameLimit && !finish->active_self(); ++frame) run.runtime->run_frame();
    ASSERT_TRUE(finish->active_self()) << "level 0 parks";

    engine::SceneObject* offer = finish->find_child("Offer");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->active_self()) << "the offer shows with the finish menu";
    auto* ad = offer->get_component<game::ortakodul>();
    ASSERT_NE(ad, nullptr);
    const int coins = run.prefs.get_int("Coins");
    const int gercek = run.prefs.get_int("Gercek");

    auto* button = offer->get_component<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->click();
    const int video_frames = static_cast<int>(
        (run.runtime->ads().settings().load_delay + run.runtime->ads().settings().video_seconds + 1.0f) / 0.02f);
    run.run(video_frames);
    run.runtime->ads().press_close();
    run.run(10);
    button->click();  // the offer is spent for this visit
    run.run(video_frames);
    run.runtime->ads().press_close();
    run.run(10);

    EXPECT_EQ(run.prefs.get_int("Coins"), coins + ad->coinpara);
    EXPECT_EQ(run.prefs.get_int("Gercek"), gercek + ad->oaPara);
    EXPECT_TRUE(finish->find_child("Offer/Reward")->active_self()) << "the reward notice shows";
}

INSTANTIATE_TEST_SUITE_P(SecondCurrencyPacks, FinishOffer, testing::ValuesIn(kOfferPacks),
                         [](const testing::TestParamInfo<OfferPack>& i) {
                             return std::string(game::pack_info(i.param.pack).suffix);
                         });

// Every pack's finish menu shows the second currency and the video offer exactly when its
// level manager pays that currency (packs 3, z and the unsuffixed one were built from
// Baslangic's menu and showed a pill that always read 0, and an offer, in SHOW ME runs too).
TEST(FinishMenu, ShowsTheSecondCurrencyAndTheOfferOnlyInThePacksThatPayIt) {
    const OfferPack packs[] = {
        {game::Pack::Baslangic, "Baslangic"},
        {game::Pack::Two, "2"},
        {game::Pack::Three, "3"},
        {game::Pack::Four, "4"},
        {game::Pack::Five, "5"},
        {game::Pack::Zaman, "Day_ZamanaKarsi"},
        {game::Pack::Z, "z"},
        {game::Pack::None, "Day_Car"},
    };
    const auto path = e2e::temp_prefs("finish_menus");
    for (const OfferPack& p : packs) {
        SCOPED_TRACE(p.scene);
        const game::ParkingManagerNames& names = game::kParkingManagerNames[static_cast<size_t>(p.pack)];
        GameRun run(path);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start(p.scene));
        engine::SceneObject* finish = run.engine->find("HUD/FinishMenu");
        ASSERT_NE(finish, nullptr);
        engine::SceneObject* pill = finish->find_child("Rewards/Gercek");
        EXPECT_EQ(pill && pill->active_self(), names.pays_gercek());
        EXPECT_EQ(finish->find_child("Offer") != nullptr, names.advert_offer);
    }
}

}  // namespace
