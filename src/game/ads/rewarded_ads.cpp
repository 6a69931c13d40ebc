/*
 * Turns watched videos into coins and Gercek through grant_reward() or, in adsManager, into its
 * own altin count. The ad-unit offers share one rewarded video object, so its events reach each
 * attached offer; an offer remembers the ShowId of its own show and pays only for an event
 * carrying that id. The placement offers learn the outcome through a listener or a callback handed
 * to show(). Where grant_reward() is used, the paid mark is set only after the store kept the
 * reward, so a failed save leaves the offer open. Handlers and listeners refer to the component
 * and have to be removed in on_destroy().
 */
#include "game/ads/rewarded_ads.h"

#include <limits>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/ads/ad_reward.h"
#include "game/game_state/saved_progress.h"

namespace game {
namespace {

using engine::ads::InterstitialEvent;
using engine::ads::ShowId;
using engine::ads::ShowResult;
using engine::ads::VideoEvent;

void set_interactable(const engine::Handle<engine::Button>& button, bool on) {
    if (engine::Button* b = button.get()) b->interactable = on;
}

// Where a ShowId parameter is also called show, it hides this function, and the call has to be
// written game::show.
void show(const engine::ObjectRef& target) {
    if (engine::SceneObject* o = target.get()) o->set_active(true);
}

void destroy_object(const engine::ObjectRef& target) {
    if (engine::SceneObject* o = target.get()) o->destroy();
}

void set_text(const engine::Handle<engine::Text>& label, int32_t value) {
    if (engine::Text* t = label.get()) t->text = std::to_string(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ortakicinodullureklam, ortakodul

void ortakicinodullureklam::start() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    const engine::ads::AdUnitIds& ids = ids_are_test_ids() ? ads->settings().test : ads->settings().game;
    idApp = ids.app;
    idReward = ids.rewarded;
    // Stays null without ad services; the request, show, update and handler methods test it, which
    // leaves the offer idle.
    adReward = &ads->ad_unit().rewarded_video();
    ads->ad_unit().initialize(idApp);
}

// The handlers work on four members. waiting_ lasts from the press until the video closes or fails
// to load, show_when_loaded_ from the press until a show succeeds. shown_ is the id of this
// offer's latest show and paid_ the id of the last one paid. A non-zero handlers_[0] marks the
// whole set as attached.
void ortakicinodullureklam::attach_handlers() {
    // Attached once for the component's life: attaching on every press would pile handlers up
    // and pay one video several times.
    if (!adReward || handlers_[0] != 0) return;
    handlers_[0] = adReward->attach(VideoEvent::Loaded, this, [this](ShowId) {
        // The video may have been loaded for another offer, so it is shown only when this one has
        // asked and not shown yet.
        if (show_when_loaded_) ShowRewardAd();
    });
    handlers_[1] = adReward->attach(VideoEvent::FailedToLoad, this, [this](ShowId) {
        if (!show_when_loaded_) return;
        // No video came: the offer can be tried again.
        show_when_loaded_ = false;
        waiting_ = false;
        closed();
    });
    handlers_[2] = adReward->attach(VideoEvent::Rewarded, this, [this](ShowId show) {
        // Lets a show pay once and only for its own offer. If show() returned 7 here, the first
        // Rewarded 7 pays and sets paid_ to 7, and a repeated 7 is dropped. A Rewarded 8 from
        // another offer fails the shown_ test.
        if (show == 0 || show != shown_ || show == paid_) return;
        // Not saved: nothing is shown as paid, and the offer stays open when the video closes.
        const std::optional<Balances> now = grant_reward(*this, coinpara, oaPara);
        if (!now) return;
        paid_ = show;
        rewarded(now->coins);
    });
    // Say shown_ is 3 from an earlier video and this offer is waiting for a load: Closed 4 ends
    // the wait, because show_when_loaded_ is still up. Once its own video 5 is on the screen that
    // flag is down, so a late Closed 4 is ignored and only Closed 5 counts.
    handlers_[3] = adReward->attach(VideoEvent::Closed, this, [this](ShowId show) {
        if (show == 0 || !waiting_) return;
        // Our own video closed, or another offer's took the video this one waited for (both
        // were pressed while it loaded): either way the wait is over and the offer usable.
        if (show != shown_ && !show_when_loaded_) return;
        // Also keeps update() from showing a video that loads after the player has been given the
        // button back.
        show_when_loaded_ = false;
        waiting_ = false;
        closed();
    });
}

void ortakicinodullureklam::detach_handlers() {
    for (engine::ads::HandlerId& h : handlers_) {
        if (adReward && h != 0) adReward->detach(h);
        // A zeroed handlers_[0] also lets attach_handlers() attach the set again.
        h = 0;
    }
}

void ortakicinodullureklam::on_destroy() {
    detach_handlers();
}

void ortakicinodullureklam::OnGetMorePointsClicked() {
    RequestRewardAd();
}

// The order matters. Handlers are attached and show_when_loaded_ is raised before load(), since a
// Loaded event could come during that call and its handler tests the flag. A video that is already
// loaded is shown directly, without waiting for an event. If that show is refused, the flag stays
// up and update() tries again.
void ortakicinodullureklam::RequestRewardAd() {
    if (!adReward || waiting_) return;  // one video at a time
    waiting_ = true;
    set_interactable(BtnReward, false);
    attach_handlers();
    show_when_loaded_ = true;
    if (adReward->is_loaded()) {
        ShowRewardAd();
    } else {
        adReward->load(engine::ads::AdRequest{}, idReward);
    }
}

void ortakicinodullureklam::update() {
    // A video that arrived while another advert covered the screen could not be shown then;
    // it is shown as soon as the screen is free.
    if (show_when_loaded_ && adReward && adReward->is_loaded()) ShowRewardAd();
}

void ortakicinodullureklam::ShowRewardAd() {
    if (!adReward || !adReward->is_loaded()) return;
    const ShowId show = adReward->show();
    if (show == 0) return;  // something else is on the screen: tried again next frame
    show_when_loaded_ = false;
    // Rewarded and Closed events are matched against this id.
    shown_ = show;
}

// Receives the stored coin balance after the reward, not the amount added.
void ortakicinodullureklam::rewarded(int32_t coins_now) {
    if (engine::Text* t = TxtPoints.get()) t->text = std::to_string(coins_now);
}

// Runs after a failed load as well as after a close, paid or not, and reopens the button each
// time, so this offer can be taken again and again.
void ortakicinodullureklam::closed() {
    engine::Button* button = BtnReward.get();
    if (!button) return;
    button->interactable = true;
    if (engine::Text* label = button->object().get_component_in_children<engine::Text>(true)) {
        label->text = "More Points";
    }
}

// Ignores the balance: this offer reveals an object instead of updating a number, and closes its
// button.
void ortakodul::rewarded(int32_t) {
    show(odulMiktari);
    set_interactable(rewardButton, false);
}

// After a failed save paid_ is still 0, so the button opens again and the player can retry.
void ortakodul::closed() {
    // The button stays as the reward left it: one reward per scene visit.
    if (paid_ == 0) set_interactable(rewardButton, true);
}

// ---------------------------------------------------------------------------------------------
// odullureklam

void odullureklam::start() {
    // Stays off until update() finds a loaded video, and for good when there are no ad services.
    set_interactable(rewardButton, false);
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    rAd = &ads->ad_unit().rewarded_video();
    handlers_[0] = rAd->attach(VideoEvent::Rewarded, this, [this](ShowId show) {
        // Here paid_ is a plain flag, unlike the id kept by ortakicinodullureklam: after one
        // reward the component never pays again, whatever show the event names.
        if (show == 0 || show != shown_ || paid_) return;
        if (!grant_reward(*this, coinpara, oaPara)) return;
        paid_ = true;
        if (engine::Button* b = rewardButton.get()) {
            b->interactable = false;
            b->object().destroy();
        }
        game::show(OdulMiktari);
        game::show(OdulMiktari2);
    });
    // Reacts to the close of any show, not only its own: the video is shared, so whoever used it
    // up, the next one has to be loaded for this button to come back.
    handlers_[1] = rAd->attach(VideoEvent::Closed, this, [this](ShowId) {
        if (rAd) rAd->load(engine::ads::AdRequest{}, id);
    });
    rAd->load(engine::ads::AdRequest{}, id);
}

void odullureklam::update() {
    // Polled every frame because other offers load and use the same video; the button follows its
    // state without tracking who changed it.
    if (engine::Button* b = rewardButton.get(); b && rAd) b->interactable = rAd->is_loaded();
}

void odullureklam::on_destroy() {
    for (engine::ads::HandlerId& h : handlers_) {
        if (rAd && h != 0) rAd->detach(h);
        h = 0;
    }
}

void odullureklam::ShowAds() {
    if (!rAd || paid_) return;
    // A refused show returns 0 and leaves shown_ alone, so a Rewarded event still due for the
    // previous show keeps matching.
    if (const ShowId show = rAd->show(); show != 0) shown_ = show;
}

// ---------------------------------------------------------------------------------------------
// odulluManager

void odulluManager::start() {
    if (engine::Button* b = reklamButonu.get()) b->add_listener(this, [this] { ReklamButonuEvent(); });
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    // Registered before initialize(), so events raised while the network starts up already reach
    // this component.
    ads->placement().add_listener(this, this);
    ads->placement().initialize(gameID, testModu);
    start_routine(button_timer());
}

void odulluManager::on_destroy() {
    // The network was given a pointer to this component, which must not stay registered once the
    // component is gone.
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().remove_listener(this);
}

// Refreshes the button once a second. Button and services are looked up again after each wait,
// since either may have gone meanwhile, and then the routine ends for good. A button the scene
// keeps hidden appears after the first second, unusable until the placement is ready.
engine::Routine odulluManager::button_timer() {
    for (;;) {
        co_await engine::wait_seconds(1.0);
        engine::Button* button = reklamButonu.get();
        engine::ads::AdServices* ads = ad_services(engine());
        if (!button || !ads) co_return;
        button->object().set_active(true);
        button->interactable = ads->placement().is_ready(placementID);
    }
}

// Makes no readiness check of its own; button_timer() sets the button by readiness, up to a second
// late. The outcome arrives in on_placement_finish().
void odulluManager::ReklamButonuEvent() {
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().show(placementID);
}

void odulluManager::on_placement_ready(const std::string& placement) {
    if (placement == placementID) engine::log::info("Reklam hazır");
}

void odulluManager::on_placement_error(const std::string& message) {
    engine::log::info("gosterilemedi: " + message);
}

void odulluManager::on_placement_start(const std::string& placement) {
    engine::log::info("Reklam Başlatıldı: " + placement);
}

void odulluManager::on_placement_finish(const std::string&, ShowResult result, ShowId) {
    switch (result) {
        case ShowResult::Finished: {
            // The offer's objects go with the first reward: one reward per scene visit.
            if (paid_) return;
            // With 0 coins, grant_reward() leaves that balance untouched and adds only to Gercek,
            // which is why coinText is given the gercek balance below.
            const std::optional<Balances> now = grant_reward(*this, 0, oaPara);
            if (!now) return;
            paid_ = true;
            show(odulMiktariGoster);
            set_text(coinText, now->gercek);
            destroy_object(reklamTusu);
            destroy_object(nela);
            destroy_object(reklamArkasi);
            break;
        }
        // Skipped and failed videos pay nothing and leave the offer's objects in place, so the
        // player can try again.
        case ShowResult::Skipped:
            engine::log::info("Odul verilemedi");
            break;
        case ShowResult::Failed:
            engine::log::info("Hata belirdi");
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// oyunIciOdulluReklam

void oyunIciOdulluReklam::start() {
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().initialize(game_id, testModu);
}

void oyunIciOdulluReklam::ShowRewardedAd() {
    engine::ads::AdServices* ads = ad_services(engine());
    // The placement it shows is the one whose readiness counts.
    if (!ads || paid_ || !ads->placement().is_ready(rewardedVideoAds)) return;
    // The component may be destroyed while the video plays. The callback therefore asks the handle
    // first and touches this only if the component is still there.
    const engine::Handle<engine::Component> self(this);
    shown_ = ads->placement().show(rewardedVideoAds, [self, this](ShowResult r, ShowId show) {
        if (self.get()) result(r, show);
    });
}

void oyunIciOdulluReklam::result(ShowResult r, ShowId show) {
    if (r == ShowResult::Skipped) {
        engine::log::info("The ad was skipped before reaching the end.");
        return;
    }
    // Pays only for a finished video, once per component, and only when the callback belongs to
    // the latest show. If a second show has replaced shown_, the result of the first no longer
    // counts.
    if (r != ShowResult::Finished || paid_ || show != shown_) return;
    if (!grant_reward(*this, coinpara, oaPara)) return;
    paid_ = true;
    game::show(odulMiktari);
    set_interactable(rewardButton, false);
}

void oyunIciOdulluReklam::SetFalse(engine::SceneObject* target) {
    if (target) target->set_active(false);
}

// ---------------------------------------------------------------------------------------------
// adsManager

void adsManager::start() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!ads) return;
    ads->placement().add_listener(this, this);
    ads->placement().initialize(GameID, testModu);
}

void adsManager::on_destroy() {
    if (engine::ads::AdServices* ads = ad_services(engine())) ads->placement().remove_listener(this);
}

// Requests made before the placement is ready merge into one show, which update() makes.
void adsManager::RewardedReklamGoster() {
    rewardedReklamGosterilecek = true;
}

void adsManager::update() {
    engine::ads::AdServices* ads = ad_services(engine());
    if (!rewardedReklamGosterilecek || !ads || !ads->placement().is_ready(RewardedPlacementID)) return;
    // Lowered before show(), so a request made during that call is not wiped out.
    rewardedReklamGosterilecek = false;
    ads->placement().show(RewardedPlacementID);
}

void adsManager::on_placement_error(const std::string& message) {
    engine::log::error(message);
}

void adsManager::on_placement_finish(const std::string& placement, ShowResult result, ShowId show) {
    // The listener is told about other placements too, hence the placement test. counted_ stops a
    // repeated report of the same show: with altin at 20, show 6 brings it to 70, a second report
    // of 6 changes nothing, and show 7 brings it to 120.
    if (result != ShowResult::Finished || placement != RewardedPlacementID || show == counted_) return;
    counted_ = show;
    // Saturating, so a very large count stops at the limit instead of wrapping to a negative one.
    altin = saturating_add(altin, 50);
}

// ---------------------------------------------------------------------------------------------

void register_rewarded_ads(engine::TypeRegistry& reg) {
    reg.add<ortakicinodullureklam>("ortakicinodullureklam")
        .field("idApp", &ortakicinodullureklam::idApp)
        .field("idReward", &ortakicinodullureklam::idReward)
        .field("oaPara", &ortakicinodullureklam::oaPara)
        .field("coinpara", &ortakicinodullureklam::coinpara)
        .field("rewardButton", &ortakicinodullureklam::rewardButton)
        .field("BtnReward", &ortakicinodullureklam::BtnReward)
        .field("TxtPoints", &ortakicinodullureklam::TxtPoints)
        .op("OnGetMorePointsClicked", &ortakicinodullureklam::OnGetMorePointsClicked)
        .op("RequestRewardAd", &ortakicinodullureklam::RequestRewardAd)
        .op("ShowRewardAd", &ortakicinodullureklam::ShowRewardAd);
    // BtnReward and TxtPoints are not offered here, because ortakodul's rewarded() and closed()
    // work on rewardButton and odulMiktari instead.
    reg.add<ortakodul>("ortakodul")
        .field("idApp", &ortakodul::idApp)
        .field("idReward", &ortakodul::idReward)
        .field("oaPara", &ortakodul::oaPara)
        .field("coinpara", &ortakodul::coinpara)
        .field("rewardButton", &ortakodul::rewardButton)
        .field("odulMiktari", &ortakodul::odulMiktari)
        .op("OnGetMorePointsClicked", &ortakodul::OnGetMorePointsClicked)
        .op("RequestRewardAd", &ortakodul::RequestRewardAd)
        .op("ShowRewardAd", &ortakodul::ShowRewardAd);
    reg.add<odullureklam>("odullureklam")
        .field("id", &odullureklam::id)
        .field("oaPara", &odullureklam::oaPara)
        .field("coinpara", &odullureklam::coinpara)
        .field("rewardButton", &odullureklam::rewardButton)
        .field("OdulMiktari", &odullureklam::OdulMiktari)
        .field("OdulMiktari2", &odullureklam::OdulMiktari2)
        .op("ShowAds", &odullureklam::ShowAds);
    reg.add<odulluManager>("odulluManager")
        .field("oaPara", &odulluManager::oaPara)
        .field("gameID", &odulluManager::gameID)
        .field("placementID", &odulluManager::placementID)
        .field("testModu", &odulluManager::testModu)
        .field("coinText", &odulluManager::coinText)
        .field("nela", &odulluManager::nela)
        .field("reklamTusu", &odulluManager::reklamTusu)
        .field("reklamArkasi", &odulluManager::reklamArkasi)
        .field("reklamButonu", &odulluManager::reklamButonu)
        .field("odulMiktariGoster", &odulluManager::odulMiktariGoster)
        .field("reklamSonrasi", &odulluManager::reklamSonrasi)
        .field("gMoney", &odulluManager::gMoney)
        .op("ReklamButonuEvent", &odulluManager::ReklamButonuEvent);
    reg.add<oyunIciOdulluReklam>("oyunIciOdulluReklam")
        .field("oaPara", &oyunIciOdulluReklam::oaPara)
        .field("coinpara", &oyunIciOdulluReklam::coinpara)
        .field("rewardButton", &oyunIciOdulluReklam::rewardButton)
        .field("odulMiktari", &oyunIciOdulluReklam::odulMiktari)
        .field("testModu", &oyunIciOdulluReklam::testModu)
        .field("game_id", &oyunIciOdulluReklam::game_id)
        .field("rewardedVideoAds", &oyunIciOdulluReklam::rewardedVideoAds)
        .op("ShowRewardedAd", &oyunIciOdulluReklam::ShowRewardedAd)
        .op("SetFalse", &oyunIciOdulluReklam::SetFalse);
    reg.add<adsManager>("adsManager")
        .field("GameID", &adsManager::GameID)
        .field("RewardedPlacementID", &adsManager::RewardedPlacementID)
        .field("testModu", &adsManager::testModu)
        .field("altin", &adsManager::altin)
        .field("rewardedReklamGosterilecek", &adsManager::rewardedReklamGosterilecek)
        .op("RewardedReklamGoster", &adsManager::RewardedReklamGoster);
}

}  // namespace game
