#include "engine/kit/ads/simulated_ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::ads::ShowResult;
using engine::ads::VideoEvent;
using Overlay = engine::ads::SimulatedAds::Overlay;

// A big button under where the advert's buttons are drawn.
const char* const kScene = R"({"objects": [
  {"name": "Logic", "components": [{"type": "UiProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Under", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Logic", "component": "UiProbe", "op": "Pick", "arg": 1}]}]}]}]})";

struct AdsOverUi {
    AdsOverUi() {
        engine::ads::AdSettings s;
        s.load_delay = 0.1f;
        s.video_seconds = 1.0f;
        s.skip_after = 0.5f;
        ads = std::make_unique<engine::ads::SimulatedAds>(s);
        w.eng.add_module(ads.get());
        EXPECT_TRUE(w.load(kScene));
    }
    ~AdsOverUi() { w.eng.remove_module(ads.get()); }
    void seconds(float s) {
        for (long i = 0; i < std::lround(s / 0.02f); ++i) w.frame();
    }
    glm::vec2 centre(const engine::ui::Rect& r) const { return r.centre(); }
    engine::ads::SimulatedAds::OverlayButtons buttons() const { return ads->overlay_buttons({1280.0f, 720.0f}); }

    ui_test::UiWorld w;
    std::unique_ptr<engine::ads::SimulatedAds> ads;
    engine::Component* owner() { return &w.probe(); }
};

TEST(SimulatedAds, AVideoCoversTheUiAndItsDrawnButtonsDoWhatTheySay) {
    AdsOverUi t;
    std::vector<std::string> events;
    engine::ads::RewardedVideo& video = t.ads->ad_unit().rewarded_video();
    for (auto [event, name] : {std::pair{VideoEvent::Loaded, "loaded"}, std::pair{VideoEvent::Rewarded, "rewarded"},
                               std::pair{VideoEvent::Closed, "closed"}}) {
        // The callback keeps its own copy of the name, since the loop variable is gone by the time
        // an event fires. The events list is captured by reference and so has to outlive the
        // callbacks' use.
        video.attach(event, t.owner(),
                     [&events, name = std::string(name)](engine::ads::ShowId) { events.push_back(name); });
    }
    EXPECT_EQ(video.show(), 0u);  // nothing loaded
    video.load({}, "unit");
    // Twice the load delay, so the video is ready with time to spare.
    t.seconds(0.2f);
    ASSERT_TRUE(video.is_loaded());
    EXPECT_NE(video.show(), 0u);
    EXPECT_FALSE(video.is_loaded());  // a video plays once
    t.seconds(0.1f);
    // A press on the game under the video reaches nothing.
    t.w.click({100.0f, 100.0f});
    EXPECT_TRUE(t.w.take().empty());
    EXPECT_EQ(t.ads->overlay(), Overlay::RewardedVideo);
    // Its close button closes it early: no reward.
    t.w.click(t.buttons().close.centre());
    EXPECT_EQ(t.ads->overlay(), Overlay::None);
    // The exact list also proves the absence of "rewarded": closing after about 0.1 s of a
    // one-second video earns nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "closed"}));
    // Uncovered, the game takes the pointer again.
    t.w.click({100.0f, 100.0f});
    EXPECT_EQ(t.w.take(), (std::vector<std::string>{"Pick(1)"}));

    // Watched to the end, it rewards, then waits for its close button.
    events.clear();
    video.load({}, "unit");
    t.seconds(0.2f);
    video.show();
    // Runs just past the one-second video. The overlay stays up afterwards, which is why "closed"
    // is missing from the list until the button is clicked.
    t.seconds(1.1f);
    EXPECT_TRUE(t.ads->overlay_finished());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "rewarded"}));
    t.w.click(t.buttons().close.centre());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "rewarded", "closed"}));
}

// The tap that closes an advert, and any finger that touched the advert, end there: nothing
// under the advert's close button (the pause button of the level that follows) is pressed, and
// an advert that follows at once (a rewarded video that was waiting) is not closed by it.
TEST(SimulatedAds, ATapThatClosesAnAdvertPressesNothingUnderItNorTheNextAdvert) {
    using engine::TouchPhase;
    struct Case {
        const char* name;
        bool second_finger;  // a finger held on the advert, lifted once it has gone
    };
    for (const Case c : {Case{"a quick click", false}, Case{"a finger left on the screen", true}}) {
        SCOPED_TRACE(c.name);
        AdsOverUi t;
        engine::ads::PlacementNetwork& net = t.ads->placement();
        engine::ads::RewardedVideo& video = t.ads->ad_unit().rewarded_video();
        net.initialize("game", true);
        video.load({}, "unit");
        t.seconds(0.2f);
        ASSERT_NE(net.show("video"), 0u);
        t.seconds(1.1f);
        const glm::vec2 x = t.buttons().close.centre();
        ASSERT_GT(t.buttons().close.size().x, 0.0f);
        // Each frame as the game runs it: once the interstitial has gone, the video follows.
        bool followed = false;
        const auto frame = [&] {
            t.w.frame();
            if (!followed && t.ads->overlay() == Overlay::None) followed = video.show() != 0;
        };
        ui_test::FakeInput& in = t.w.input;
        const glm::vec2 other{200.0f, 200.0f};
        if (c.second_finger) {
            in.touches = {{1, other, glm::vec2(0.0f), TouchPhase::Began}};
            frame();
            in.touches = {{1, other, glm::vec2(0.0f), TouchPhase::Stationary}};
        }
        // As the desktop reports a click within one frame: the button went down and up, and the
        // mouse's stand-in finger begins now and ends in the next frame.
        in.press(x);
        in.release(x);
        in.touches.push_back({0, x, glm::vec2(0.0f), TouchPhase::Began});
        frame();
        in.touches.back().phase = TouchPhase::Ended;
        frame();
        in.touches.pop_back();
        ASSERT_TRUE(followed) << "the interstitial was closed";
        frame();
        EXPECT_EQ(t.ads->overlay(), Overlay::RewardedVideo) << "the video that followed plays on";
        t.ads->press_close();
        frame();
        if (c.second_finger) {
            in.touches = {{1, other, glm::vec2(0.0f), TouchPhase::Ended}};
            frame();
            in.touches.clear();
        }
        frame();
        EXPECT_TRUE(t.w.take().empty());
        // The next tap is the player's own.
        in.touches = {{0, other, glm::vec2(0.0f), TouchPhase::Began}};
        frame();
        in.touches = {{0, other, glm::vec2(0.0f), TouchPhase::Ended}};
        frame();
        in.touches.clear();
        EXPECT_EQ(t.w.take(), (std::vector<std::string>{"Pick(1)"}));
    }
}

TEST(SimulatedAds, APlacementVideoCanBeSkippedOnlyAfterItsDelayAndClosedOnlyAtItsEnd) {
    AdsOverUi t;
    engine::ads::PlacementNetwork& net = t.ads->placement();
    EXPECT_FALSE(net.is_ready("rewardedVideo"));  // not initialised
    net.initialize("game", true);
    t.seconds(0.2f);
    ASSERT_TRUE(net.is_ready("rewardedVideo"));
    std::vector<ShowResult> results;
    net.show("rewardedVideo", [&](ShowResult r, engine::ads::ShowId) { results.push_back(r); });
    EXPECT_FALSE(net.is_ready("rewardedVideo"));
    t.seconds(0.1f);
    // A button that is not on offer has a rectangle of zero width. After 0.1 s neither is shown;
    // 0.5 s later the video is at about 0.6 s, past the skip delay.
    EXPECT_EQ(t.buttons().close.size().x, 0.0f);
    EXPECT_EQ(t.buttons().skip.size().x, 0.0f);
    t.seconds(0.5f);
    ASSERT_GT(t.buttons().skip.size().x, 0.0f);
    t.w.click(t.buttons().skip.centre());
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped}));

    // No further load or initialize call is made: the placement prepares its next video by itself
    // during this wait.
    t.seconds(0.2f);
    net.show("rewardedVideo", [&](ShowResult r, engine::ads::ShowId) { results.push_back(r); });
    t.seconds(1.1f);
    // At the end the skip button gives way to the close button, so a video watched through reports
    // Finished and not Skipped.
    EXPECT_EQ(t.buttons().skip.size().x, 0.0f);
    t.w.click(t.buttons().close.centre());
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}));
    EXPECT_TRUE(t.w.take().empty());
}

// Switched off (as the desktop ships), interstitials and banners never arrive, on either
// network, and nothing says so each scene; rewarded videos still load. Switching them back on
// is the one setting a test needs.
TEST(SimulatedAds, InterstitialsAndBannersSwitchedOffNeverArriveWhileRewardedVideosDo) {
    AdsOverUi t;
    t.ads->simulation().interstitials = false;
    t.ads->simulation().banners = false;
    engine::ads::AdUnitNetwork& unit = t.ads->ad_unit();
    engine::ads::PlacementNetwork& placement = t.ads->placement();
    const engine::ads::AdId interstitial = unit.create_interstitial("i");
    unit.load_interstitial(interstitial, {});
    const engine::ads::AdId banner =
        unit.create_banner("b", engine::ads::BannerSize::Standard, engine::ads::BannerPosition::Top);
    unit.load_banner(banner, {});
    unit.rewarded_video().load({}, "r");
    placement.initialize("game", true);
    const engine::ads::AdSettings& s = t.ads->settings();
    placement.show_banner(s.banner_placement);
    t.seconds(1.0f);
    EXPECT_FALSE(unit.interstitial_loaded(interstitial));
    EXPECT_FALSE(placement.is_ready(s.interstitial_placement));
    EXPECT_FALSE(placement.is_ready(s.banner_placement));
    EXPECT_TRUE(t.ads->shown_banners({1280.0f, 720.0f}).empty());
    EXPECT_TRUE(unit.rewarded_video().is_loaded());
    EXPECT_TRUE(placement.is_ready(s.rewarded_placement));

    t.ads->simulation().interstitials = true;
    t.ads->simulation().banners = true;
    t.seconds(0.1f);
    EXPECT_TRUE(unit.interstitial_loaded(interstitial));
    EXPECT_TRUE(placement.is_ready(s.interstitial_placement));
    EXPECT_EQ(t.ads->shown_banners({1280.0f, 720.0f}).size(), 1u) << "the ad-unit banner, shown once loaded";
}

TEST(AdSettings, AFileOverridesTheDefaultsAndABadOneIsRefusedWithOneLine) {
    const std::string file = ::testing::TempDir() + "ads_settings_" + std::to_string(::getpid()) + ".json";
    struct Case {
        const char* text;
        const char* error;  // "" = accepted
    };
    const Case cases[] = {
        {R"({"game_id": "phone-game", "ad_unit_ids": {"banner": "b-1"}, "load_delay": 0, "viewer": "finish"})", ""},
        {R"({"load_delay": -1})", "\"load_delay\" must be a number from 0 to 60"},
        {R"({"fill": "yes"})", "\"fill\" must be true or false"},
        {R"({"banners": 0})", "\"banners\" must be true or false"},
        {R"({"viewer": "sleep"})", "\"viewer\" must be"},
        {R"({"ad_unit_ids": ["a"]})", "\"ad_unit_ids\" must be an object"},
        {R"([1])", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(file) << c.text;
        engine::ads::AdSettings s;
        std::string error;
        EXPECT_EQ(engine::ads::load_ad_settings(file, s, error), *c.error == '\0');
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (*c.error == '\0') {
            EXPECT_EQ(s.game_id, "phone-game");
            EXPECT_EQ(s.game.banner, "b-1");
            EXPECT_EQ(s.game.app, engine::ads::AdSettings{}.game.app);  // untouched where not given
            EXPECT_EQ(s.viewer, "finish");
        } else {
            EXPECT_EQ(s.game_id, engine::ads::AdSettings{}.game_id);
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
    std::filesystem::remove(file);
    engine::ads::AdSettings s;
    std::string error;
    EXPECT_TRUE(engine::ads::load_ad_settings(file, s, error));  // no file: the defaults
}

}  // namespace
