/*
 * Runs banners and interstitials on the ad-unit and placement networks and registers their
 * components. The ad-unit components ask the network for a view, keep its id in a member where 0
 * means none, and tear it down through that id; kodads keeps no id. The placement components raise
 * a pending flag, which update() turns into a show once the placement reports ready. For them
 * awake() has to settle the ids before start() passes them to initialize(). Methods that talk to a
 * network look the services up anew and skip the call when there are none.
 */
#include "game/ads/banner_ads.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/ads/ad_reward.h"
#include "game/ads/rewarded_ads.h"

namespace game {
namespace {

using engine::ads::BannerPosition;
using engine::ads::BannerSize;
using engine::ads::InterstitialEvent;

void set_interactable(const engine::Handle<engine::Button>& button, bool on) {
    if (engine::Button* b = button.get()) b->interactable = on;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ad-unit banners

template <BannerPosition Edge>
void BannerAtEdge<Edge>::basla() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    // Both ids are overwritten from the game set, so a value the scene put in these fields does
    // not survive this call.
    idApp = ads->settings().game.app;
    idBanner = ads->settings().game.banner;
    ads->ad_unit().initialize(idApp);
    RequestBannerAd();
}

template <BannerPosition Edge>
void BannerAtEdge<Edge>::RequestBannerAd() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    DestroyBannerAd();  // a second request replaces the view instead of leaving one behind
    adBanner = ads->ad_unit().create_banner(idBanner, BannerSize::Standard, Edge);
    ads->ad_unit().load_banner(adBanner, engine::ads::AdRequest{});
}

// May run several times, from on_destroy(), from the scene and from RequestBannerAd(): the id is
// zeroed at the end, so a second call finds 0 and leaves the network alone.
template <BannerPosition Edge>
void BannerAtEdge<Edge>::DestroyBannerAd() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (ads && adBanner != 0) ads->ad_unit().destroy_banner(adBanner);
    adBanner = 0;
}

// The member bodies live in this source file, so each edge that other sources use has to be
// instantiated here; a new edge without its own line would fail to link.
template class BannerAtEdge<BannerPosition::Bottom>;
template class BannerAtEdge<BannerPosition::Top>;

void baslangicReklam::start() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    banner = ads->ad_unit().create_banner(ads->settings().game.banner, BannerSize::Standard, BannerPosition::Top);
    ads->ad_unit().load_banner(banner, engine::ads::AdRequest{});
}

void baslangicReklam::Destroybanner() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (ads && banner != 0) ads->ad_unit().destroy_banner(banner);
    banner = 0;
}

void kodads::start() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    const engine::ads::AdId view =
        ads->ad_unit().create_banner(ads->settings().game.banner, BannerSize::Smart, BannerPosition::Top);
    ads->ad_unit().load_banner(view, engine::ads::AdRequest{});
}

// ---------------------------------------------------------------------------------------------
// Ad-unit interstitials

template <bool TestIds>
void InterstitialOffer<TestIds>::start() {
    // Comes before the services check, so a game without ads keeps the button off instead of
    // offering something that can't be shown.
    set_interactable(BtnInterstitial, false);
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    const engine::ads::AdUnitIds& ids = TestIds ? ads->settings().test : ads->settings().game;
    idApp = ids.app;
    idInterstitial = ids.interstitial;
    ads->ad_unit().initialize(idApp);
    RequestInterstitialAd();
}

// Keeps one interstitial in a loop: Loaded turns the button on, Opening turns it off, and Closed
// comes back here to replace the spent ad with a fresh one.
template <bool TestIds>
void InterstitialOffer<TestIds>::RequestInterstitialAd() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    DestroyInterstitialAd();  // the spent one goes with its handlers
    engine::ads::AdUnitNetwork& net = ads->ad_unit();
    adInterstitial = net.create_interstitial(idInterstitial);
    handlers_[0] = net.attach(adInterstitial, InterstitialEvent::Loaded, this,
                              [this] { set_interactable(BtnInterstitial, true); });
    handlers_[1] = net.attach(adInterstitial, InterstitialEvent::Opening, this,
                              [this] { set_interactable(BtnInterstitial, false); });
    // The request detaches this very handler and replaces adInterstitial, so keep the call as the
    // last thing in the lambda.
    handlers_[2] = net.attach(adInterstitial, InterstitialEvent::Closed, this, [this] { RequestInterstitialAd(); });
    // Loading comes after the three attaches: a Loaded event raised during this call would
    // otherwise go unheard and the button would stay off.
    net.load_interstitial(adInterstitial, engine::ads::AdRequest{});
}

// A press before the ad has loaded is dropped, not queued. The button is left alone here; the
// Opening handler turns it off once the ad really opens.
template <bool TestIds>
void InterstitialOffer<TestIds>::ShowInterstitialAd() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (ads && adInterstitial != 0 && ads->ad_unit().interstitial_loaded(adInterstitial)) {
        ads->ad_unit().show_interstitial(adInterstitial);
    }
}

template <bool TestIds>
void InterstitialOffer<TestIds>::detach_handlers() {
    engine::ads::AdServices* ads = ad_services(engine());
    for (engine::ads::HandlerId& h : handlers_) {
        if (ads && h != 0) ads->ad_unit().detach(h);
        h = 0;
    }
}

template <bool TestIds>
void InterstitialOffer<TestIds>::DestroyInterstitialAd() {
    // Handlers go first, so no event raised by the teardown gets back to this component. A Closed
    // event, for instance, would start another request in the middle of destroying this ad.
    detach_handlers();
    engine::ads::AdServices* ads = ad_services(engine());
    if (ads && adInterstitial != 0) ads->ad_unit().destroy_interstitial(adInterstitial);
    adInterstitial = 0;
}

template class InterstitialOffer<false>;
template class InterstitialOffer<true>;

// ---------------------------------------------------------------------------------------------
// Placement network

void adsManagerBanner::awake() {
    // These fields are read later: start() hands GameID and testModu to initialize(), and update()
    // polls BannerPlacementID.
    take_setting(engine(), GameID, &engine::ads::AdSettings::placeholder_game_id);
    take_setting(engine(), BannerPlacementID, &engine::ads::AdSettings::banner_placement);
    take_setting(engine(), testModu, &engine::ads::AdSettings::test_mode);
}

void adsManagerBanner::start() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    ads->placement().initialize(GameID, testModu);
    // Drops a pending show that the scene may have set in the field, so this banner stays hidden
    // until BannerGoster() is called.
    bannerGosterilecek = false;
    ads->placement().hide_banner();
}

void adsManagerBanner::update() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!bannerGosterilecek || !ads || !ads->placement().is_ready(BannerPlacementID)) return;
    ads->placement().show_banner(BannerPlacementID);
    // Lowered after the show, so one request leads to one show_banner() call and not to one in
    // every frame.
    bannerGosterilecek = false;
}

void adsManagerBanner::BannerGoster() {
    bannerGosterilecek = true;
    if (engine::ads::AdServices* ads = ad_services(engine())) {
        // The position is set at the time of the request, ahead of the show that update() makes
        // once the placement is ready.
        ads->placement().set_banner_position(BannerPosition::BottomCenter);
    }
}

void adsManagerBanner::BannerGizle() {
    // Withdraws a request still waiting for its placement; otherwise update() would bring the
    // banner up after it was hidden.
    bannerGosterilecek = false;
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().hide_banner();
}

// Stands in for the base start(), which would lower the flag and hide the banner. Here the flag is
// raised at once, so the first update() that finds the placement ready shows it.
void sehirReklam::start() {
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().initialize(GameID, testModu);
    bannerGosterilecek = true;
}

void sehirReklam::update() {
    adsManagerBanner::update();
    if (engine::ads::AdServices* ads = ad_services(engine())) {
        // Repeated every frame because the position call names no placement: a bottom-centre
        // request from an adsManagerBanner is overridden at the next update.
        ads->placement().set_banner_position(BannerPosition::TopCenter);
    }
}

// Hides the base method, which is not virtual: a call through an adsManagerBanner pointer would
// run the base version and ask for bottom centre.
void sehirReklam::BannerGoster() {
    bannerGosterilecek = true;
}

void adsManagerInterstitial::awake() {
    take_setting(engine(), GameID, &engine::ads::AdSettings::placeholder_game_id);
    take_setting(engine(), InterstitialPlacementID, &engine::ads::AdSettings::interstitial_placement);
    take_setting(engine(), testModu, &engine::ads::AdSettings::test_mode);
}

void adsManagerInterstitial::start() {
    // The pending flag is left as it is, so a scene that sets interstitialGosterilecek gets its
    // interstitial as soon as the placement is ready.
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().initialize(GameID, testModu);
}

void adsManagerInterstitial::update() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!interstitialGosterilecek || !ads || !ads->placement().is_ready(InterstitialPlacementID)) return;
    // Lowered before show(), so a new request raised while that call runs is kept for a later
    // frame.
    interstitialGosterilecek = false;
    ads->placement().show(InterstitialPlacementID);
}

// Only marks the wish, so several calls before the placement is ready still lead to a single show.
void adsManagerInterstitial::InterstitialGoster() {
    interstitialGosterilecek = true;
}

// ---------------------------------------------------------------------------------------------

namespace {

template <class T>
void register_edge_banner(engine::TypeRegistry& reg, const char* name) {
    reg.add<T>(name)
        .field("idApp", &T::idApp)
        .field("idBanner", &T::idBanner)
        .op("basla", &T::basla)
        .op("RequestBannerAd", &T::RequestBannerAd)
        .op("DestroyBannerAd", &T::DestroyBannerAd);
}

template <class T>
void register_interstitial_offer(engine::TypeRegistry& reg, const char* name) {
    reg.add<T>(name)
        .field("idApp", &T::idApp)
        .field("idInterstitial", &T::idInterstitial)
        .field("BtnInterstitial", &T::BtnInterstitial)
        .op("RequestInterstitialAd", &T::RequestInterstitialAd)
        .op("ShowInterstitialAd", &T::ShowInterstitialAd)
        .op("DestroyInterstitialAd", &T::DestroyInterstitialAd);
}

// Naming the members through T matters for sehirReklam: &T::BannerGoster picks its own version,
// while BannerGizle and the fields come from the base.
template <class T>
void register_placement_banner(engine::TypeRegistry& reg, const char* name) {
    reg.add<T>(name)
        .field("GameID", &T::GameID)
        .field("BannerPlacementID", &T::BannerPlacementID)
        .field("testModu", &T::testModu)
        .field("bannerGosterilecek", &T::bannerGosterilecek)
        .op("BannerGoster", &T::BannerGoster)
        .op("BannerGizle", &T::BannerGizle);
}

}  // namespace

void register_banner_ads(engine::TypeRegistry& reg) {
    register_edge_banner<ortakbanner>(reg, "ortakbanner");
    register_edge_banner<ortakbannerust>(reg, "ortakbannerust");
    reg.add<baslangicReklam>("baslangicReklam").op("Destroybanner", &baslangicReklam::Destroybanner);
    reg.add<kodads>("kodads");
    // The two offers differ only in their id set: ortakicintamreklam uses the game ids, ortaktam
    // the test ids.
    register_interstitial_offer<ortakicintamreklam>(reg, "ortakicintamreklam");
    register_interstitial_offer<ortaktam>(reg, "ortaktam");
    register_placement_banner<adsManagerBanner>(reg, "adsManagerBanner");
    register_placement_banner<sehirReklam>(reg, "sehirReklam");
    reg.add<adsManagerInterstitial>("adsManagerInterstitial")
        .field("GameID", &adsManagerInterstitial::GameID)
        .field("InterstitialPlacementID", &adsManagerInterstitial::InterstitialPlacementID)
        .field("testModu", &adsManagerInterstitial::testModu)
        .field("interstitialGosterilecek", &adsManagerInterstitial::interstitialGosterilecek)
        .op("InterstitialGoster", &adsManagerInterstitial::InterstitialGoster);
}

void register_ads_types(engine::TypeRegistry& reg) {
    register_rewarded_ads(reg);
    register_banner_ads(reg);
}

}  // namespace game
