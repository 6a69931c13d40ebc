/*
 * Checks what rewarded videos pay, and when, for offers on the ad-unit network and on the
 * placement network. Most tests write the play as a list of steps (press, wait, close, raise an
 * event again, leave the scene) that run in order on a fresh AdsWorld, and then compare the saved
 * balances, buttons, notices and labels. Time matters throughout: a video needs 1 s to load and 5
 * s to finish, and each wait is chosen to fall on a known side of those marks. Other tests cover a
 * full disk, balances at the integer limit and a wallet in the same scene.
 */
#include "game/ads/rewarded_ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ads_fixture.h"
#include "engine/core/log.h"
#include "game/garage/wallet.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace {

using ads_test::AdsWorld;
using engine::ads::ShowResult;
using engine::ads::VideoEvent;
using Overlay = engine::ads::SimulatedAds::Overlay;

// One step of what the player, the network or the game does.
using Step = std::function<void(AdsWorld& w, game::ortakicinodullureklam*& offer)>;

Step press() {
    return [](AdsWorld&, game::ortakicinodullureklam*& o) {
        // The pointer is null once leave_scene() has run, so a later press does nothing.
        if (o) o->OnGetMorePointsClicked();
    };
}
Step wait(float s) {
    return [s](AdsWorld& w, game::ortakicinodullureklam*&) { w.run_seconds(s); };
}
Step close_video() {
    return [](AdsWorld& w, game::ortakicinodullureklam*&) {
        w.ads.press_close();
        // A few frames for the effects of the close to reach the offer before the next step or
        // check.
        w.run_seconds(0.1f);
    };
}
Step raise(VideoEvent e) {
    // Sends an event for the latest show again, or ahead of its turn. No frame runs afterwards, so
    // a case that ends with this step requires the offer to have dealt with the event by the time
    // raise returns.
    return [e](AdsWorld& w, game::ortakicinodullureklam*&) { w.ads.raise(e, w.ads.last_show()); };
}
// The scene is left: the offer goes with its objects.
Step leave_scene() {
    // The offer is taken by reference to the test's own pointer, so clearing it here also tells
    // the later steps and the final checks that the component is gone.
    return [](AdsWorld& w, game::ortakicinodullureklam*& o) {
        if (o) o->object().destroy();
        o = nullptr;
        w.run_seconds(0.1f);
    };
}

TEST(AdUnitRewardedVideo, EachFinishedVideoPaysOnceWhateverTheOrderOfItsEvents) {
    const Step load = wait(1.1f);  // the video arrives and is shown at once
    // Runs past the 5 s video, so the reward is earned before the close that usually follows.
    const Step watch = wait(5.1f);
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t coins;
        int32_t gercek;
        bool button_usable;
        // False makes the network have no video to give; the pressed button must then become
        // usable again instead of waiting for ever.
        bool fill = true;
    };
    // One finished video is worth 5000 Coins and 40 Gercek. A repeated Rewarded or Closed must
    // leave that unchanged, and two full rounds give 10000 and 80. In "closed early" the close
    // comes about 2 s into a 5 s video, so nothing is paid.
    const Case cases[] = {
        {"watched and closed", {press(), load, watch, close_video()}, 5000, 40, true},
        {"closed early", {press(), load, wait(2.0f), close_video()}, 0, 0, true},
        {"still playing", {press(), load, wait(2.0f)}, 0, 0, false},
        {"rewarded delivered twice",
         {press(), load, watch, raise(VideoEvent::Rewarded), close_video()},
         5000,
         40,
         true},
        {"closed before rewarded",
         {press(), load, raise(VideoEvent::Closed), raise(VideoEvent::Rewarded)},
         5000,
         40,
         true},
        {"rewarded after closed", {press(), load, watch, close_video(), raise(VideoEvent::Rewarded)}, 5000, 40, true},
        {"closed twice", {press(), load, watch, close_video(), raise(VideoEvent::Closed)}, 5000, 40, true},
        {"pressed twice before the video closed",
         {press(), press(), load, press(), watch, close_video()},
         5000,
         40,
         true},
        {"two videos, one after the other",
         {press(), load, watch, close_video(), press(), load, watch, close_video()},
         10000,
         80,
         true},
        {"nothing to load", {press(), wait(2.0f)}, 0, 0, true, false},
        {"scene left while the video plays", {press(), load, leave_scene(), watch, close_video()}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        w.ads.simulation().fill = c.fill;
        engine::Button* button = w.make_button("GetMore");
        engine::Text* points = w.eng.create_object("Points")->add_component<engine::Text>();
        auto* offer = w.eng.create_object("Offer")->add_component<game::ortakicinodullureklam>();
        offer->BtnReward = engine::Handle<engine::Button>(button);
        offer->TxtPoints = engine::Handle<engine::Text>(points);
        w.run_seconds(0.1f);
        engine::log::Capture quiet;
        quiet.silence(true);
        // Steps get the offer pointer itself, not a copy, because leave_scene() sets it to null.
        for (const Step& step : c.steps) step(w, offer);
        EXPECT_EQ(w.coins(), c.coins);
        EXPECT_EQ(w.gercek(), c.gercek);
        // When the scene was left there is no offer to look after the button, so only the balances
        // count for that case.
        if (offer) {
            EXPECT_EQ(button->interactable, c.button_usable);
            if (c.coins > 0) {
                // The store starts empty, so the label must equal the whole balance, written
                // without a separator: "5000", or "10000" after two videos.
                EXPECT_EQ(points->text, std::to_string(c.coins));
                // The label started as "Watch" on a child object, which is why the text is looked
                // up through the children.
                EXPECT_EQ(button->object().get_component_in_children<engine::Text>()->text, "More Points");
            }
        }
    }
}

TEST(AdUnitRewardedVideo, APanelOfferPaysOncePerVisitAndAPreloadedOneOffersOnlyALoadedVideo) {
    AdsWorld w;
    engine::Button* panel_button = w.make_button("Panel");
    engine::SceneObject* notice = w.make_hidden("Notice");
    auto* panel = w.eng.create_object("PanelOffer")->add_component<game::ortakodul>();
    panel->rewardButton = engine::Handle<engine::Button>(panel_button);
    panel->odulMiktari = engine::ObjectRef(notice);
    w.run_seconds(0.1f);
    panel->OnGetMorePointsClicked();
    // Covers the 1 s load and the 5 s video with half a second to spare.
    w.run_seconds(6.5f);
    w.ads.press_close();
    w.run_seconds(0.1f);
    EXPECT_EQ(w.coins(), 5000);
    EXPECT_TRUE(notice->active_self());
    // Unlike ortakicinodullureklam, this offer stays closed after paying: one reward per visit.
    EXPECT_FALSE(panel_button->interactable);
    EXPECT_EQ(panel->idReward, w.ads.settings().test.rewarded);

    // The preloaded offer: usable exactly while a video is loaded, gone after its reward.
    engine::Button* button = w.make_button("Preloaded");
    auto* preloaded = w.eng.create_object("PreloadedOffer")->add_component<game::odullureklam>();
    preloaded->rewardButton = engine::Handle<engine::Button>(button);
    // Nothing was pressed: this offer loads its video by itself, so the button must go from off at
    // 0.5 s to on at 1.2 s.
    w.run_seconds(0.5f);
    EXPECT_FALSE(button->interactable);
    w.run_seconds(0.7f);
    EXPECT_TRUE(button->interactable);
    preloaded->ShowAds();
    // The second call comes before any frame has run, and a second Rewarded event follows below.
    // Neither may add to the payment: 5000 from the panel plus 5000 from this offer makes 10000.
    preloaded->ShowAds();
    w.run_seconds(5.1f);
    w.ads.raise(VideoEvent::Rewarded, w.ads.last_show());
    w.ads.press_close();
    w.run_seconds(0.1f);
    EXPECT_EQ(w.coins(), 10000);
    EXPECT_EQ(w.gercek(), 80);
    EXPECT_EQ(preloaded->rewardButton.get(), nullptr);  // destroyed with its object
}

// Two offers share the network's one video, and other adverts may cover the screen: whatever
// comes between, a pressed offer ends usable again and a video that arrived for it is shown.
TEST(AdUnitRewardedVideo, AnOfferIsNeverLeftDisabledByAnotherAdvert) {
    struct Case {
        const char* name;
        std::function<void(AdsWorld&, game::ortakicinodullureklam&, game::ortakicinodullureklam&)> steps;
        int32_t coins;
    };
    // Works for whichever video is on screen: 5.1 s is longer than a whole one, so it has finished
    // before the close is pressed.
    const auto watch_and_close = [](AdsWorld& w) {
        w.run_seconds(5.1f);
        w.ads.press_close();
        w.run_seconds(0.1f);
    };
    const Case cases[] = {
        {"the second offer pressed while the first one's video loads",
         [&](AdsWorld& w, game::ortakicinodullureklam& a, game::ortakicinodullureklam& b) {
             a.OnGetMorePointsClicked();
             w.run_seconds(0.5f);
             b.OnGetMorePointsClicked();
             // 1.1 s after the first press but only 0.6 s after the second. The video is already
             // up, so the second press must not have started the load over, which would put it at
             // 1.5 s.
             w.run_seconds(0.6f);
             EXPECT_EQ(w.ads.overlay(), Overlay::RewardedVideo);
             watch_and_close(w);
         },
         5000},
        {"the video arrives under an interstitial video",
         [&](AdsWorld& w, game::ortakicinodullureklam& a, game::ortakicinodullureklam&) {
             w.ads.placement().initialize("game", true);
             // The placement network has a load of its own; the interstitial can be shown only
             // after it.
             w.run_seconds(1.1f);
             a.OnGetMorePointsClicked();
             // Zero would mean that the show was refused. A failed ASSERT leaves only this lambda,
             // so the checks after the steps would still run.
             ASSERT_NE(w.ads.placement().show(w.ads.settings().interstitial_placement), 0u);
             // The interstitial runs for 5 s and the offer's video is ready after 1 s, so the
             // video arrives while the screen is taken and has to wait.
             w.run_seconds(1.2f);  // loaded under the cover
             watch_and_close(w);   // the interstitial ends
             EXPECT_EQ(w.ads.overlay(), Overlay::RewardedVideo) << "the offer's video follows";
             watch_and_close(w);
         },
         5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        engine::Button* button_a = w.make_button("A");
        engine::Button* button_b = w.make_button("B");
        auto* a = w.eng.create_object("OfferA")->add_component<game::ortakicinodullureklam>();
        auto* b = w.eng.create_object("OfferB")->add_component<game::ortakicinodullureklam>();
        a->BtnReward = engine::Handle<engine::Button>(button_a);
        b->BtnReward = engine::Handle<engine::Button>(button_b);
        w.run_seconds(0.1f);
        c.steps(w, *a, *b);
        // One video was watched to the end, so one reward is paid, even in the case where both
        // offers were pressed.
        EXPECT_EQ(w.coins(), c.coins);
        EXPECT_TRUE(button_a->interactable);
        EXPECT_TRUE(button_b->interactable);
        // Each offer still plays and pays.
        for (game::ortakicinodullureklam* offer : {a, b}) {
            offer->OnGetMorePointsClicked();
            // Long enough for one fresh load, so each offer has to request its own video again and
            // show it without help.
            w.run_seconds(1.1f);
            EXPECT_EQ(w.ads.overlay(), Overlay::RewardedVideo);
            watch_and_close(w);
        }
        EXPECT_EQ(w.coins(), c.coins + 10000);
    }
}

TEST(AdUnitRewardedVideo, ARewardSaturatesAtTheLimitInOneTransaction) {
    AdsWorld w;
    // Only 100 below the limit, so adding 5000 would pass it by 4900. The balance must stop at
    // 2147483647 instead of wrapping to a negative number; Gercek is already there and must not
    // move.
    w.prefs.set_int("Coins", std::numeric_limits<int32_t>::max() - 100);
    w.prefs.set_int("Gercek", std::numeric_limits<int32_t>::max());
    auto* offer = w.eng.create_object("Offer")->add_component<game::ortakicinodullureklam>();
    w.run_seconds(0.1f);
    offer->OnGetMorePointsClicked();
    // No close is pressed in this test, so the reward has to arrive at the end of the video
    // without one.
    w.run_seconds(6.5f);
    EXPECT_EQ(w.coins(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(w.gercek(), std::numeric_limits<int32_t>::max());
}

// ---------------------------------------------------------------------------------------------
// The placement network

struct PlacementScene {
    // Sets up three components that react to the same placement video. When it finishes, the offer
    // pays 5000 Coins and 40 Gercek, the listener pays 25 Gercek, and the gold manager adds 50 to
    // its own altin. Each has its own objects, so a test can tell which of them reacted.
    explicit PlacementScene(AdsWorld& w) {
        reward_button = w.make_button("Reward");
        notice = w.make_hidden("Notice");
        offer = w.eng.create_object("Offer")->add_component<game::oyunIciOdulluReklam>();
        offer->rewardButton = engine::Handle<engine::Button>(reward_button);
        offer->odulMiktari = engine::ObjectRef(notice);
        ad_button = w.make_button("AdButton");
        // Starts hidden, because bringing it up is the listener's work.
        ad_button->object().set_active(false);
        listener_notice = w.make_hidden("ListenerNotice");
        balance = w.eng.create_object("Balance")->add_component<engine::Text>();
        listener = w.eng.create_object("Listener")->add_component<game::odulluManager>();
        listener->reklamButonu = engine::Handle<engine::Button>(ad_button);
        listener->odulMiktariGoster = engine::ObjectRef(listener_notice);
        listener->coinText = engine::Handle<engine::Text>(balance);
        // The listener's reward destroys this object, so a null reference later shows that the
        // reward was given.
        listener->reklamTusu = engine::ObjectRef(w.eng.create_object("Tusu"));
        gold = w.eng.create_object("Gold")->add_component<game::adsManager>();
    }
    // Plain pointers into the engine's objects: once a step has destroyed an object, its pointer
    // here must not be used again.
    engine::Button* reward_button;
    engine::SceneObject* notice;
    game::oyunIciOdulluReklam* offer;
    engine::Button* ad_button;
    engine::SceneObject* listener_notice;
    engine::Text* balance;
    game::odulluManager* listener;
    game::adsManager* gold;
};

using PlacementStep = std::function<void(AdsWorld& w, PlacementScene& s)>;

// With the disk full a finished video pays nothing: no "+5000" notice, the balance label
// unchanged, the offer usable again once the video closes, and the player told why.
TEST(RewardedVideo, AVideoWhoseRewardCannotBeSavedShowsNoGainAndLeavesItsOfferOpen) {
    // The directory, the disk and the store are declared before the world, so they outlive the
    // engine that saves through them.
    engine::prefs_test::TempDir dir;
    engine::prefs_test::FaultyDisk disk;
    engine::PrefStore store(dir.file("prefs.db"));
    AdsWorld w;
    // Replaces the in-memory store of AdsWorld. Balances in this test are therefore read from
    // store, as w.coins() would still look at the old one.
    w.eng.set_prefs(&store);
    store.set_int("Coins", 700);
    engine::log::Capture capture;
    capture.silence(true);

    engine::Button* panel_button = w.make_button("Panel");
    engine::SceneObject* notice = w.make_hidden("Notice");
    auto* panel = w.eng.create_object("PanelOffer")->add_component<game::ortakodul>();
    panel->rewardButton = engine::Handle<engine::Button>(panel_button);
    panel->odulMiktari = engine::ObjectRef(notice);
    w.run_seconds(0.1f);
    panel->OnGetMorePointsClicked();
    // Set after the press and before the video ends, so the save that fails is the one for the
    // reward. The 700 coins were written while the disk still worked.
    disk.set(engine::prefs_test::FaultyDisk::Fault::DiskFull);
    w.run_seconds(6.5f);
    w.ads.press_close();
    w.run_seconds(0.1f);
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    EXPECT_EQ(store.get_int("Coins"), 700);
    EXPECT_FALSE(notice->active_self());
    EXPECT_TRUE(panel_button->interactable) << "the offer can be watched again";
    EXPECT_EQ(w.eng.player_notice(), "Could not save: the disk is full");

    PlacementScene scene(w);
    // Past the placement's 1 s load, so the show on the next line is accepted.
    w.run_seconds(1.5f);
    scene.offer->ShowRewardedAd();
    disk.set(engine::prefs_test::FaultyDisk::Fault::DiskFull);
    w.run_seconds(6.5f);
    w.ads.press_close();
    w.run_seconds(0.1f);
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    EXPECT_EQ(store.get_int("Coins"), 700);
    // Covers both payers at once: neither the offer's 40 nor the listener's 25 may have been
    // stored.
    EXPECT_EQ(store.get_int("Gercek"), 0);
    EXPECT_FALSE(scene.notice->active_self());
    EXPECT_TRUE(scene.reward_button->interactable);
    EXPECT_FALSE(scene.listener_notice->active_self());
    // "25" is what the label would read if the listener showed its gain on top of an empty balance
    // without having saved it.
    EXPECT_NE(scene.balance->text, "25");

    // The disk has room again: the same offers pay.
    panel->OnGetMorePointsClicked();
    w.run_seconds(6.5f);
    w.ads.press_close();
    w.run_seconds(0.1f);
    // 700 + 5000. The two videos that could not be saved are not paid afterwards, or the sum would
    // be higher.
    EXPECT_EQ(store.get_int("Coins"), 5700);
    EXPECT_TRUE(notice->active_self());
}

TEST(PlacementRewardedVideo, EachFinishedVideoPaysItsOfferOnceAndTheListenerOncePerVisit) {
    const PlacementStep ready = [](AdsWorld& w, PlacementScene&) { w.run_seconds(1.1f); };
    const PlacementStep show = [](AdsWorld& w, PlacementScene& s) {
        s.offer->ShowRewardedAd();
        w.run_seconds(0.1f);
    };
    const PlacementStep watch = [](AdsWorld& w, PlacementScene&) { w.run_seconds(5.1f); };
    const PlacementStep close = [](AdsWorld& w, PlacementScene&) {
        w.ads.press_close();
        w.run_seconds(0.1f);
    };
    const PlacementStep skip = [](AdsWorld& w, PlacementScene&) {
        // With the 0.1 s already run by show this is 2.1 s into the video, just past the 2 s after
        // which it can be skipped.
        w.run_seconds(2.0f);
        w.ads.press_skip();
        w.run_seconds(0.1f);
    };
    // Only arms the failure, so it has to stand before the show it is meant for.
    const PlacementStep fail = [](AdsWorld& w, PlacementScene&) { w.ads.fail_next_show(); };
    const PlacementStep finish_again = [](AdsWorld& w, PlacementScene&) {
        // Reports the same show number as finished again, which must not pay a second time.
        w.ads.raise_finish("rewardedVideo", ShowResult::Finished, w.ads.last_show());
    };
    // Destroys the three components but keeps the scene's pointers to them, so no later step or
    // check of that case may follow those.
    const PlacementStep leave = [](AdsWorld& w, PlacementScene& s) {
        s.listener->object().destroy();
        s.offer->object().destroy();
        s.gold->object().destroy();
        w.run_seconds(0.1f);
    };
    struct Case {
        const char* name;
        std::vector<PlacementStep> steps;
        int32_t coins;
        int32_t gercek;  // the offer's 40 and the listener's 25
        bool reward_button_usable;
        // Null where the case makes no claim about the log.
        const char* log_line;
        int32_t gold = 0;
        bool scene_left = false;
    };
    // A finished video gives 5000 Coins, 40 + 25 = 65 Gercek and 50 gold. In "not ready yet" the
    // request comes about 0.1 s into the 1 s load and is dropped, not kept: the placement becomes
    // ready during watch, but no video opens and nothing is paid.
    const Case cases[] = {
        {"not ready yet", {show, watch, close}, 0, 0, true, nullptr},
        {"watched to the end", {ready, show, watch, close}, 5000, 65, false, "Reklam Başlatıldı: rewardedVideo", 50},
        {"finish reported twice", {ready, show, watch, close, finish_again}, 5000, 65, false, nullptr, 50},
        {"shown twice", {ready, show, show, watch, close}, 5000, 65, false, nullptr, 50},
        {"skipped", {ready, show, skip}, 0, 0, true, "The ad was skipped before reaching the end."},
        {"skipped, as the listener hears it", {ready, show, skip}, 0, 0, true, "Odul verilemedi"},
        {"failed", {ready, fail, show}, 0, 0, true, "Hata belirdi"},
        {"a second video: the listener's offer is spent",
         {ready, show, watch, close, ready,
          [](AdsWorld& w, PlacementScene&) {
              // Shown through the network directly, not by the offer, so the offer does not pay
              // for it. The listener has already paid for this visit, and only the gold manager
              // counts it: 50 + 50 = 100.
              w.ads.placement().show("rewardedVideo");
              w.run_seconds(5.2f);
              w.ads.press_close();
              w.run_seconds(0.1f);
          }},
         5000,
         65,
         false,
         nullptr,
         100},
        {"scene left while the video plays", {ready, show, leave, watch, close}, 0, 0, true, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        PlacementScene s(w);
        engine::log::Capture log;
        log.silence(true);
        w.run_seconds(0.1f);
        for (const PlacementStep& step : c.steps) step(w, s);
        EXPECT_EQ(w.coins(), c.coins);
        EXPECT_EQ(w.gercek(), c.gercek);
        if (c.log_line) {
            EXPECT_TRUE(log.contains(c.log_line));
        }
        if (c.coins == 0 && !c.scene_left) {
            EXPECT_EQ(s.reward_button->interactable, c.reward_button_usable);
            EXPECT_FALSE(s.notice->active_self());
        }
        // The listener and the gold manager are read only in cases that paid. The case that
        // destroys them expects 0 coins and so never gets here.
        if (c.coins > 0) {
            EXPECT_EQ(s.reward_button->interactable, c.reward_button_usable);
            EXPECT_TRUE(s.notice->active_self());
            EXPECT_TRUE(s.listener_notice->active_self());
            EXPECT_EQ(s.balance->text, std::to_string(c.gercek));
            EXPECT_EQ(s.listener->reklamTusu.get(), nullptr);
            EXPECT_EQ(s.gold->altin, c.gold);
        }
    }
}

TEST(PlacementRewardedVideo, TheListenersButtonWaitsForTheSecondCheckAfterThePlacementIsReady) {
    AdsWorld w;
    PlacementScene s(w);
    engine::log::Capture log;
    log.silence(true);
    w.run_seconds(0.5f);
    EXPECT_FALSE(s.ad_button->object().active_self());
    w.run_seconds(0.6f);  // ticked at 1 s, before the placement was ready at about 1.0 s
    EXPECT_TRUE(s.ad_button->object().active_self());
    // The button is visible after 1.1 s, but whether it can be pressed is asserted only a second
    // later, when another check has had time to run.
    w.run_seconds(1.0f);
    EXPECT_TRUE(s.ad_button->interactable);
    EXPECT_TRUE(log.contains("Reklam hazır"));
    // Goes through the button, so this also shows that the listener has connected itself to it.
    s.ad_button->click();
    w.run_seconds(0.1f);
    EXPECT_EQ(w.ads.overlay(), Overlay::PlacementVideo);

    // The gold manager shows as soon as ready, once, however often it was asked.
    w.ads.press_close();  // early: a skip
    w.run_seconds(0.1f);
    s.gold->RewardedReklamGoster();
    s.gold->RewardedReklamGoster();
    EXPECT_TRUE(s.gold->rewardedReklamGosterilecek);
    // The video just closed leaves the placement loading again for 1 s. The flag holds the request
    // during that time and is cleared when the video is shown.
    w.run_seconds(1.2f);
    EXPECT_FALSE(s.gold->rewardedReklamGosterilecek);
    EXPECT_EQ(w.ads.overlay(), Overlay::PlacementVideo);
}

}  // namespace

namespace {

TEST(AdUnitRewardedVideo, TheScenesWalletShowsTheRewardAtOnce) {
    ads_test::AdsWorld w;
    // Set before the wallet exists, so the wallet starts from 300.
    w.prefs.set_int("Coins", 300);
    engine::SceneObject* shop = w.eng.create_object("Shop");
    auto* wallet = shop->add_component<game::T_Money>();
    auto* label = w.eng.create_object("Amount")->add_component<engine::Text>();
    wallet->totalMoneyText = engine::Handle<engine::Text>(label);
    auto* offer = w.eng.create_object("Offer")->add_component<game::ortakicinodullureklam>();
    w.run_seconds(0.1f);
    EXPECT_EQ(label->text, "300");
    offer->OnGetMorePointsClicked();
    w.run_seconds(6.5f);
    EXPECT_EQ(wallet->GetMoney(), 5300);
    // The wallet writes a thousands separator, unlike the plain number in the offer's own label.
    EXPECT_EQ(label->text, "5,300");
    // SetMoney adds its argument to the balance: 5300 - 300 = 5000. A wallet still holding the 300
    // it started with would save 0 and wipe out the reward.
    wallet->SetMoney(-300);  // the wallet's next change builds on the reward
    EXPECT_EQ(w.coins(), 5000);
}

}  // namespace
