// Banners and interstitials: nine components on the two ad networks. None grants anything.
// Views and interstitials of the ad-unit network belong to the component that made them and
// go with it (except the one of kodads, which outlives its scene on purpose).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/kit/ads/ad_networks.h"

namespace engine {
class Button;
class TypeRegistry;
}  // namespace engine

namespace game {

// A standard banner of the ad-unit network at one edge, shown once basla() is called.
template <engine::ads::BannerPosition Edge>
class BannerAtEdge : public engine::Component {
public:
    /// Application id; set by basla() from the settings. [Default: settings]
    std::string idApp;
    /// Banner ad-unit id; set by basla() from the settings. [Default: settings]
    std::string idBanner;

    void on_destroy() override { DestroyBannerAd(); }
    void basla();
    void RequestBannerAd();
    void DestroyBannerAd();

    engine::ads::AdId adBanner = 0;  // the banner view, or none
};
using ortakbanner = BannerAtEdge<engine::ads::BannerPosition::Bottom>;
using ortakbannerust = BannerAtEdge<engine::ads::BannerPosition::Top>;

// A standard banner at the top edge from start, for the game's banner ad-unit id.
class baslangicReklam : public engine::Component {
public:
    void start() override;
    void on_destroy() override { Destroybanner(); }
    void Destroybanner();

    engine::ads::AdId banner = 0;
};

// A smart banner at the top edge from start; the view is not kept and outlives the scene.
class kodads : public engine::Component {
public:
    void start() override;
};

// An interstitial of the ad-unit network behind a button that is usable while one is loaded;
// the next one is prepared as soon as one closes.
template <bool TestIds>
class InterstitialOffer : public engine::Component {
public:
    /// Application id; set at start from the settings. [Default: settings]
    std::string idApp;
    /// Interstitial ad-unit id; set at start from the settings. [Default: settings]
    std::string idInterstitial;
    /// The offer button. [Default: none]
    engine::Handle<engine::Button> BtnInterstitial;

    void start() override;
    void on_destroy() override { DestroyInterstitialAd(); }
    void RequestInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();

    engine::ads::AdId adInterstitial = 0;

private:
    void detach_handlers();
    engine::ads::HandlerId handlers_[3] = {};
};
using ortakicintamreklam = InterstitialOffer<false>;
using ortaktam = InterstitialOffer<true>;

// The placement network's banner, shown at bottom centre once asked for and ready.
class adsManagerBanner : public engine::Component {
public:
    /// Game id. [Default: the placeholder in content/ads.json (built in: "GAME ID")]
    std::string GameID = engine::ads::builtin_settings().placeholder_game_id;
    /// Banner placement. [Default: the banner placement in content/ads.json (built in: "BannerReklam")]
    std::string BannerPlacementID = engine::ads::builtin_settings().banner_placement;
    /// Test mode. [Default: the test mode in content/ads.json (built in: true)]
    bool testModu = engine::ads::builtin_settings().test_mode;
    /// A banner show is pending until the placement is ready. [Default: false]
    bool bannerGosterilecek = false;

    void awake() override;
    void start() override;
    void update() override;
    void BannerGoster();
    void BannerGizle();
};

// The placement network's banner for city scenes: asked for at start, kept at top centre.
class sehirReklam : public adsManagerBanner {
public:
    void start() override;
    void update() override;
    void BannerGoster();
};

// A placement-network interstitial shown once asked for and ready.
class adsManagerInterstitial : public engine::Component {
public:
    /// Game id. [Default: the placeholder in content/ads.json (built in: "GAME ID")]
    std::string GameID = engine::ads::builtin_settings().placeholder_game_id;
    /// Interstitial placement. [Default: the interstitial placement in content/ads.json (built in: "video")]
    std::string InterstitialPlacementID = engine::ads::builtin_settings().interstitial_placement;
    /// Test mode. [Default: the test mode in content/ads.json (built in: true)]
    bool testModu = engine::ads::builtin_settings().test_mode;
    /// An interstitial show is pending until the placement is ready. [Default: false]
    bool interstitialGosterilecek = false;

    void awake() override;
    void start() override;
    void update() override;
    void InterstitialGoster();
};

void register_banner_ads(engine::TypeRegistry& reg);

}  // namespace game
