/*
 * Drives the banner, interstitial and settings components against simulated ad networks on a fixed
 * 0.02 s clock. The banner and interstitial tests build a fresh AdsWorld, add components to new
 * objects, step the engine to just before or just after the one-second load, and then read what
 * the simulation shows: banner rectangles, the overlay on screen and the state of the button. The
 * last test does without AdsWorld and runs two engines side by side, to show that a component
 * takes the settings of the engine it lives in.
 */
#include "game/ads/banner_ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads_fixture.h"

namespace {

using ads_test::AdsWorld;
using engine::ads::BannerPosition;
using engine::ads::BannerSize;
using Overlay = engine::ads::SimulatedAds::Overlay;

// Rectangles on this screen count y upward from the bottom edge. A 320x50 banner is centred at x =
// (1280 - 320) / 2 = 480 to 800, with y 0 to 50 at the bottom and 670 to 720 at the top.
constexpr glm::vec2 kScreen{1280.0f, 720.0f};

TEST(Banners, EachComponentPutsItsBannerAtItsEdgeOnceLoadedAndTakesItAwayWithIt) {
    struct Case {
        const char* name;
        std::function<engine::Component*(AdsWorld&)> make;
        BannerPosition position;
        glm::vec2 min, max;  // on a 1280x720 screen
        bool stays = false;  // stays when its component goes (kodads; the network's one banner)
    };
    auto host = [](AdsWorld& w) { return w.eng.create_object("Adverts"); };
    const Case cases[] = {
        {"ortakbanner",
         [&](AdsWorld& w) {
             auto* c = host(w)->add_component<game::ortakbanner>();
             c->basla();
             return c;
         },
         BannerPosition::Bottom,
         {480, 0},
         {800, 50}},
        {"ortakbannerust",
         [&](AdsWorld& w) {
             auto* c = host(w)->add_component<game::ortakbannerust>();
             c->basla();
             return c;
         },
         BannerPosition::Top,
         {480, 670},
         {800, 720}},
        {"baslangicReklam",
         [&](AdsWorld& w) { return host(w)->add_component<game::baslangicReklam>(); },
         BannerPosition::Top,
         {480, 670},
         {800, 720}},
        {"kodads (smart, never destroyed)",
         [&](AdsWorld& w) { return host(w)->add_component<game::kodads>(); },
         BannerPosition::Top,
         {0, 670},
         {1280, 720},
         true},
        {"adsManagerBanner",
         [&](AdsWorld& w) {
             auto* c = host(w)->add_component<game::adsManagerBanner>();
             // Lets the component run a few frames first, yet stays well short of the 1 s load, so
             // the request below has to be remembered until the placement is ready.
             w.run_seconds(0.1f);
             c->BannerGoster();  // before the placement is ready
             return c;
         },
         BannerPosition::BottomCenter,
         {480, 0},
         {800, 50},
         true},
        {"sehirReklam",
         [&](AdsWorld& w) { return host(w)->add_component<game::sehirReklam>(); },
         BannerPosition::TopCenter,
         {480, 670},
         {800, 720},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case: a banner that outlives its component would otherwise be
        // counted in the next one.
        AdsWorld w;
        engine::Component* banner = c.make(w);
        w.run_seconds(0.5f);
        EXPECT_TRUE(w.ads.shown_banners(kScreen).empty());
        // Together with the 0.5 s above this makes 1.2 s, just past the 1 s load.
        w.run_seconds(0.7f);
        const auto shown = w.ads.shown_banners(kScreen);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].position, c.position);
        EXPECT_EQ(shown[0].rect.min, c.min);
        EXPECT_EQ(shown[0].rect.max, c.max);
        // Turned to portrait a banner keeps its height (and a standard one its width): the
        // phone's density does not change; a smart banner spans the narrower screen.
        const glm::vec2 portrait{720.0f, 1280.0f};
        const glm::vec2 size = c.max - c.min;
        // A banner as wide as the screen is taken to be a smart one: 1280x50 is expected to become
        // 720x50, while 320x50 stays as it is.
        const glm::vec2 upright = size.x == kScreen.x ? glm::vec2(portrait.x, size.y) : size;
        EXPECT_EQ(w.ads.shown_banners(portrait)[0].rect.size(), upright);
        banner->object().destroy();
        w.run_seconds(0.1f);
        // The one case where a banner goes with its component expects 0 here; with stays set, the
        // same banner must still be shown.
        EXPECT_EQ(w.ads.shown_banners(kScreen).size(), c.stays ? 1u : 0u);
    }
}

TEST(Banners, APlacementBannerWaitsForItsShowAndTheCityKeepsItAtTheTop) {
    AdsWorld w;
    auto* menu = w.eng.create_object("Menu")->add_component<game::adsManagerBanner>();
    w.run_seconds(1.5f);
    EXPECT_TRUE(w.ads.shown_banners(kScreen).empty());  // nothing until asked
    menu->BannerGoster();
    // No frame runs between the two calls, so the hide has to withdraw a request that has not been
    // acted on yet. If it did not, a banner would appear in the frames below.
    menu->BannerGizle();  // cancelled while pending
    w.run_seconds(0.1f);
    EXPECT_TRUE(w.ads.shown_banners(kScreen).empty());
    menu->BannerGoster();
    w.run_seconds(0.1f);
    ASSERT_EQ(w.ads.shown_banners(kScreen).size(), 1u);
    EXPECT_EQ(w.ads.shown_banners(kScreen)[0].position, BannerPosition::BottomCenter);

    // One banner for the whole game: the city's position wins, every frame.
    w.eng.create_object("City")->add_component<game::sehirReklam>();
    w.run_seconds(0.1f);
    // The menu asks for its own BottomCenter again while the city's component is alive; the banner
    // must still be found at TopCenter a few frames later.
    menu->BannerGoster();
    w.run_seconds(0.1f);
    EXPECT_EQ(w.ads.shown_banners(kScreen)[0].position, BannerPosition::TopCenter);
    menu->BannerGizle();
    // Checked without running a frame, so the hide has to take effect at once, and it works from
    // the menu although the city placed the banner last.
    EXPECT_TRUE(w.ads.shown_banners(kScreen).empty());
}

TEST(Interstitials, TheOfferButtonIsUsableOnlyWhileAnInterstitialIsLoaded) {
    AdsWorld w;
    engine::Button* button = w.make_button("Interstitial");
    auto* offer = w.eng.create_object("Offer")->add_component<game::ortakicintamreklam>();
    offer->BtnInterstitial = engine::Handle<engine::Button>(button);
    w.run_seconds(0.5f);
    EXPECT_FALSE(button->interactable);
    w.run_seconds(0.7f);
    EXPECT_TRUE(button->interactable);
    offer->ShowInterstitialAd();
    EXPECT_EQ(w.ads.overlay(), Overlay::Interstitial);
    // No frame has run since the show: the button is switched off in the call itself, which leaves
    // no gap for a second press.
    EXPECT_FALSE(button->interactable);
    w.ads.press_close();
    EXPECT_EQ(w.ads.overlay(), Overlay::None);
    // Closing starts a fresh 1 s load, so the button is still off at 0.5 s and on again at 1.2 s.
    w.run_seconds(0.5f);
    EXPECT_FALSE(button->interactable);  // the next one is on its way
    w.run_seconds(0.7f);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(offer->idInterstitial, w.ads.settings().game.interstitial);

    // Placement interstitials: asked twice before ready, shown once.
    auto* scene = w.eng.create_object("Between")->add_component<game::adsManagerInterstitial>();
    w.run_seconds(0.1f);
    scene->InterstitialGoster();
    scene->InterstitialGoster();
    w.run_seconds(1.2f);
    EXPECT_EQ(w.ads.overlay(), Overlay::PlacementVideo);
    // Show numbers run on across both kinds of advert. The interstitial above was show 1, so 2
    // here means that the two requests led to one show.
    EXPECT_EQ(w.ads.last_show(), 2u);
    w.ads.press_close();
    // Twice the load time: a second request still waiting would have opened another video by now.
    w.run_seconds(2.0f);
    EXPECT_EQ(w.ads.overlay(), Overlay::None);
}

}  // namespace

namespace {

// Ids, placements and test mode left at their built-in values follow the settings of the
// component's own engine (content/ads.json); a value the scene set stays.
TEST(AdSettingsOfComponents, FieldsAtTheirBuiltInValuesTakeTheirOwnEnginesSettings) {
    game::register_game_types();
    auto settings = [](const std::string& placement, bool test_mode) {
        engine::ads::AdSettings s = ads_test::quick_settings();
        s.banner_placement = placement;
        s.test_mode = test_mode;
        return s;
    };
    // The modules come before the engines that are given their addresses, so they are destroyed
    // after them.
    engine::ads::SimulatedAds ads_a{settings("Bottom", false)};
    engine::ads::SimulatedAds ads_b{settings("Other", true)};
    engine::Engine a{engine::EngineOptions{.fixed_dt = ads_test::kFrame}};
    engine::Engine b{engine::EngineOptions{.fixed_dt = ads_test::kFrame}};
    a.add_module(&ads_a);
    b.add_module(&ads_b);
    auto* in_a = a.create_object("Menu")->add_component<game::adsManagerBanner>();
    auto* in_b = b.create_object("Menu")->add_component<game::adsManagerBanner>();
    // No frame has run yet, so the settings are already in the fields when add_component returns.
    EXPECT_EQ(in_a->BannerPlacementID, "Bottom");
    EXPECT_FALSE(in_a->testModu);
    EXPECT_EQ(in_b->BannerPlacementID, "Other");
    EXPECT_TRUE(in_b->testModu);

    engine::SceneObject* placed = a.create_object("Placed");
    // On an active object add_component would already have filled the field in, as it did for
    // in_a. Keeping the object inactive leaves room to set the value first, and activating it then
    // must not overwrite it.
    placed->set_active(false);
    auto* set = placed->add_component<game::adsManagerBanner>();
    set->BannerPlacementID = "Mine";  // as a scene file sets it, before the component wakes
    placed->set_active(true);
    EXPECT_EQ(set->BannerPlacementID, "Mine");
    EXPECT_FALSE(set->testModu);
}

}  // namespace
