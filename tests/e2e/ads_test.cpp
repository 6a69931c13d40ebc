// End-to-end runs of the adverts: the finish menu's video offer and the shop's banner, as a
// player sees them (rendered offscreen and read back from the screenshot).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/ads/rewarded_ads.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// Owns the decoded pixels from load to destruction, so it is used as one local and not copied. A
// file that cannot be read leaves `pixels` null, and `at` does not check for that: the tests
// assert on it first.
struct Picture {
    explicit Picture(const std::string& file) { pixels = stbi_load(file.c_str(), &width, &height, &channels, 4); }
    ~Picture() { stbi_image_free(pixels); }
    // Origin top-left, as the file stores it.
    glm::ivec3 at(int x, int y) const {
        // Four bytes a pixel because the load asks for 4 channels, whatever count the file has
        // (kept in `channels`). In a picture 1280 wide, x = 2, y = 1 starts at byte (1280 + 2) * 4
        // = 5128. The caller keeps x and y inside the picture.
        const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
};

std::string shot_file(const std::string& name) {
    // PARKADE_SHOTS keeps the pictures for a look (e.g. PARKADE_SHOTS=/tmp).
    const char* keep = std::getenv("PARKADE_SHOTS");
    // Only the variable's folder gets a slash, since `TempDir` already ends in one. The process id
    // keeps test processes running side by side from writing the same file.
    return (keep ? std::string(keep) + "/" : ::testing::TempDir()) + name + "-" + std::to_string(::getpid()) + ".png";
}

bool is_banner_yellow(glm::ivec3 c) {
    // Low blue is what tells yellow from white: (255, 210, 0) passes, (255, 255, 255) does not.
    return c.r > 220 && c.g > 190 && c.b < 110;
}

TEST(AdsEndToEnd, TheFinishMenuOfferPlaysAVideoOverTheGameAndPaysItsRewardOnce) {
    const auto path = e2e::temp_prefs("ads-offer");
    const std::string file = shot_file("finish-video");
    {
        // The run lives in this inner block, so it is torn down before the picture is opened
        // below.
        GameRun run(path, true);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
        ASSERT_TRUE(run.start("Baslangic"));
        engine::ads::AdSettings& sim = run.runtime->ads().simulation();
        sim.load_delay = 0.5f;  // short, to keep the rendered run short
        sim.video_seconds = 2.0f;
        // `frames` adds up what each run returns, because a screenshot is asked for by frame
        // number: after full runs of 600 and 40 the next frame is 641.
        int frames = run.run(600);
        ASSERT_TRUE(run.engine->find("HUD/FinishMenu")->active_self());
        // Balances are noted before the click, so the reward is checked as a difference and
        // whatever the level itself paid does not matter.
        const int32_t coins = run.prefs.get_int("Coins");
        const int32_t gercek = run.prefs.get_int("Gercek");
        engine::SceneObject* offer = run.engine->find("HUD/FinishMenu/Offer");
        ASSERT_NE(offer, nullptr);
        auto* button = offer->get_component<engine::Button>();
        ASSERT_NE(button, nullptr);
        button->click();
        button->click();  // a second press before the video shows adds nothing
        frames += run.run(40);
        ASSERT_EQ(run.runtime->ads().overlay(), engine::ads::SimulatedAds::Overlay::RewardedVideo);
        run.renderer->request_screenshot(static_cast<uint64_t>(frames) + 1, file);
        frames += run.run(1);
        // Taking 50 frames to the second, as the factor does, this makes 141 frames or 2.82 s
        // since the click, more than the 0.5 s load and 2 s video together.
        run.run(2 * 50);
        EXPECT_TRUE(run.runtime->ads().overlay_finished());
        run.runtime->ads().press_close();
        run.run(2);
        const auto* ad = offer->get_component<game::ortakodul>();
        ASSERT_NE(ad, nullptr);
        // The amounts come from the offer's own component, so the test follows the scene's values.
        // With 100 coins and a reward of 50, one payment gives 150; a second one, from the extra
        // click, would give 200 and fail.
        EXPECT_EQ(run.prefs.get_int("Coins"), coins + ad->coinpara);
        EXPECT_EQ(run.prefs.get_int("Gercek"), gercek + ad->oaPara);
        EXPECT_FALSE(button->interactable);
        EXPECT_TRUE(run.engine->find("HUD/FinishMenu/Offer/Reward")->active_self());
    }
    Picture shot(file);
    ASSERT_NE(shot.pixels, nullptr) << file;
    // The video covers the level: dark in the middle, the light close button at the top right.
    const glm::ivec3 middle = shot.at(shot.width / 2, shot.height / 4);
    // The three channels add up to at most 765, so below 90 means an average under 30 each.
    EXPECT_LT(middle.r + middle.g + middle.b, 90);
    const engine::ui::Rect button =
        engine::ads::SimulatedAds().overlay_buttons(glm::vec2(shot.width, shot.height)).close;
    // Layout rects measure y from the bottom and the picture counts rows from the top, hence the
    // flip: a centre at y = 690 on a 720 high picture is row 30.
    const glm::ivec3 close =
        shot.at(static_cast<int>(button.min.x) + 4, shot.height - static_cast<int>(button.centre().y));
    EXPECT_GT(close.r + close.g + close.b, 600);
    // A failed ASSERT returns before this line and leaves the picture behind; a failed EXPECT does
    // not.
    if (!std::getenv("PARKADE_SHOTS")) std::filesystem::remove(file);
}

TEST(AdsEndToEnd, TheShopShowsItsBannerAtTheTopOnceLoaded) {
    const auto path = e2e::temp_prefs("ads-shop");
    const std::string file = shot_file("shop-banner");
    {
        GameRun run(path, true);
        run.input.quit_at_end = false;  // no replay: just frames
        ASSERT_TRUE(run.start("Shop"));
        run.runtime->ads().simulation().banners = true;  // off in the desktop's settings
        // Asked for ahead of the run: frame 80 is the last of the 80 run next, which gives the
        // banner the longest time to load.
        run.renderer->request_screenshot(80, file);
        run.run(80);
    }
    Picture shot(file);
    ASSERT_NE(shot.pixels, nullptr) << file;
    // Yellow 4 px below the top edge, but neither 60 px down nor at the bottom: the banner is a
    // strip along the top.
    EXPECT_TRUE(is_banner_yellow(shot.at(shot.width / 2 - 60, 4)));
    EXPECT_FALSE(is_banner_yellow(shot.at(shot.width / 2, 60)));
    EXPECT_FALSE(is_banner_yellow(shot.at(shot.width / 2, shot.height - 4)));
    if (!std::getenv("PARKADE_SHOTS")) std::filesystem::remove(file);
}

TEST(AdsEndToEnd, BetweenLevelsTheInterstitialShowsAndTheNextLevelStartsWhenItIsClosed) {
    struct Case {
        const char* name;
        bool fill;           // false: no advert to show, so nothing to wait for
        bool interstitials;  // false: as content/ads.json ships for the desktop
    };
    // Only "ready" has both an advert to show and interstitials switched on; the other two must go
    // straight to the next level.
    for (const Case& c : {Case{"ready", true, true}, Case{"no fill", false, true}, Case{"desktop", true, false}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own preferences file; with a shared one the 1 saved by the first case
        // would break the check for 0 in the next.
        GameRun run(e2e::temp_prefs(std::string("ads-between-") + c.name));
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
        ASSERT_TRUE(run.start("Baslangic"));
        engine::ads::SimulatedAds& ads = run.runtime->ads();
        ads.simulation().load_delay = 0.5f;
        ads.simulation().fill = c.fill;
        ASSERT_FALSE(ads.simulation().interstitials) << "the desktop ships without them";
        ads.simulation().interstitials = c.interstitials;
        run.run(600);
        ASSERT_TRUE(run.engine->find("HUD/FinishMenu")->active_self());
        ASSERT_EQ(run.prefs.get_int("tepubaslangic"), 0);
        auto* next = run.engine->find("HUD/FinishMenu/Continue")->get_component<engine::Button>();
        next->click();
        next->click();  // a second press before the level is left changes nothing
        // Read before another frame runs, so the click itself must have saved it; counting both
        // presses would give 2.
        EXPECT_EQ(run.prefs.get_int("tepubaslangic"), 1);
        run.run(3);
        if (c.fill && c.interstitials) {
            EXPECT_EQ(ads.overlay(), engine::ads::SimulatedAds::Overlay::PlacementVideo);
            run.run(30);
            EXPECT_TRUE(run.engine->find("HUD/FinishMenu")->active_self()) << "the level waits for the advert";
            // The advert does not close by itself: 283 frames after the click the finish menu is
            // still up, until `press_close`.
            run.run(5 * 50);
            EXPECT_TRUE(run.engine->find("HUD/FinishMenu")->active_self());
            ads.press_close();
            run.run(2);
        }
        // All three cases end alike. Without an advert, the three frames after the click must be
        // enough to change level.
        EXPECT_EQ(ads.overlay(), engine::ads::SimulatedAds::Overlay::None);
        EXPECT_FALSE(run.engine->find("HUD/FinishMenu")->active_self());
        EXPECT_TRUE(run.engine->find("Level1")->active_self());
        EXPECT_EQ(run.prefs.get_int("tepubaslangic"), 1);
    }
}

TEST(AdsEndToEnd, CityBannersKeepClearOfTheDrivingControlsOnEveryScreenShape) {
    GameRun run(e2e::temp_prefs("ads-city"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("City"));
    run.runtime->ads().simulation().load_delay = 0.2f;
    run.run(30);
    EXPECT_TRUE(run.runtime->ads().shown_banners(glm::vec2(1280, 720)).empty()) << "the desktop shows no banner";
    run.runtime->ads().simulation().banners = true;
    run.run(2);
    // One run serves all four shapes, from 4:3 to portrait, because the banners and the layout are
    // both worked out for the size passed in.
    for (const glm::vec2 screen :
         {glm::vec2(960, 720), glm::vec2(1280, 720), glm::vec2(1680, 720), glm::vec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const auto banners = run.runtime->ads().shown_banners(screen);
        ASSERT_EQ(banners.size(), 1u);
        const engine::ui::Rect banner = banners[0].rect;
        EXPECT_GE(banner.max.y, screen.y - 0.5f) << "at the top edge";
        engine::ui::Layout layout;
        layout.build(*run.engine, screen);
        int controls = 0;
        for (const engine::ui::LayoutNode& n : layout.nodes()) {
            const engine::SceneObject& canvas = layout.canvases()[static_cast<size_t>(n.canvas)]->object();
            // The canvas's own node is no control, and nodes that take no touches may lie under
            // the banner.
            if (!n.hit_target || n.object == &canvas) continue;
            ++controls;
            // Strict comparisons: a control whose top edge just meets the banner's lower edge does
            // not count as overlapping.
            const bool overlaps = n.rect.min.x < banner.max.x && banner.min.x < n.rect.max.x &&
                                  n.rect.min.y < banner.max.y && banner.min.y < n.rect.max.y;
            EXPECT_FALSE(overlaps) << canvas.name() << " / " << n.object->name();
            EXPECT_GE(n.rect.min.x, -0.5f) << n.object->name();
            EXPECT_LE(n.rect.max.x, screen.x + 0.5f) << n.object->name();
        }
        // Without this a layout with no controls would pass, as the loop would have checked
        // nothing.
        EXPECT_GT(controls, 5) << "the car's controls and the HUD are laid out";
    }
}

// The city's banner is the placement network's one banner of the whole game: it stayed up when
// the player left the City for the garage, over the garage's SHOP button. The garage hides it.
TEST(AdsEndToEnd, TheCityBannerGoesWhenThePlayerLeavesForTheGarage) {
    GameRun run(e2e::temp_prefs("ads-city-garage"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("City"));
    run.runtime->ads().simulation().load_delay = 0.2f;
    run.runtime->ads().simulation().banners = true;
    run.run(30);
    const glm::vec2 screen(1680, 720);
    // The banner must be up first, or the empty list at the end would prove nothing. `banners`
    // stays true throughout, so the setting is not what removes it.
    ASSERT_EQ(run.runtime->ads().shown_banners(screen).size(), 1u);
    ASSERT_TRUE(run.engine->scenes().load_scene("Garage"));
    run.run(30);
    EXPECT_TRUE(run.runtime->ads().shown_banners(screen).empty());
}

}  // namespace
