// Settings of the two ad networks, read from content/ads.json: the ids and placement names a
// release build fills in, test mode, and how the simulated networks behave (load delay, fill,
// video length). Every field is optional in the file; the defaults are these initialisers.
#pragma once

#include <string>

namespace engine::ads {

// Ids of one application on the ad-unit network.
struct AdUnitIds {
    std::string app;
    std::string rewarded;
    std::string banner;
    std::string interstitial;
};

struct AdSettings {
    /// The game's own ids on the ad-unit network.
    AdUnitIds game{"parkade-app", "parkade-rewarded", "parkade-banner", "parkade-interstitial"};
    /// The network's public test ids.
    AdUnitIds test{"test-app", "test-rewarded", "test-banner", "test-interstitial"};
    /// The game's own game id on the placement network.
    std::string game_id = "parkade-game";
    /// The placeholder game id some components start with.
    std::string placeholder_game_id = "GAME ID";
    /// Placement names.
    std::string rewarded_placement = "rewardedVideo";
    std::string banner_placement = "BannerReklam";
    std::string interstitial_placement = "video";
    /// Whether placement-network components start in test mode.
    bool test_mode = true;

    // The simulated networks.
    /// Real seconds from a load request to loaded (or to the failure). [Limit: 0..60] [Default: 1]
    float load_delay = 1.0f;
    /// Whether loads succeed; false: every load fails ("no fill"). [Default: true]
    bool fill = true;
    /// Whether interstitials (ad-unit interstitials and the interstitial placement) and banners
    /// (banner views and the banner placement) ever arrive; off, their loads never complete, so
    /// nothing is shown and no button waits on them. Rewarded videos always can: they pay.
    /// The desktop build's content/ads.json turns both off. [Default: true]
    bool interstitials = true;
    bool banners = true;
    /// Length of a simulated video. [Units: real s] [Limit: 0.1..120] [Default: 5]
    float video_seconds = 5.0f;
    /// Seconds into a placement video from which it may be skipped. [Limit: 0..120] [Default: 2]
    float skip_after = 2.0f;
    /// What a viewer does when nobody clicks (headless runs and tests): "watch" (nothing; the
    /// video waits on its close button once finished), "finish" (watches, then closes),
    /// "close" (closes at once), "skip" (skips at once). [Default: "watch"]
    std::string viewer = "watch";
};

// Reads `file`; a missing file gives the defaults. False with "FILE: reason" on a bad file.
bool load_ad_settings(const std::string& file, AdSettings& out, std::string& error);

}  // namespace engine::ads
