// Rewarded videos: six offer components on the two ad networks. Each pays a reward (coins
// and gercek money, written to the store in one transaction) only for a video it showed
// itself and that was watched to its end, and at most once per video: a repeated or late
// event, an early close or a skip pays nothing more. Handlers and listeners belong to the
// component and go with it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/kit/ads/ad_networks.h"

namespace engine {
class Button;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

// Rewarded video of the ad-unit network on demand, with its button labelled afresh after
// each video; it can reward again and again.
class ortakicinodullureklam : public engine::Component {
public:
    /// Application id; set at start from the settings (the game's own ids). [Default: settings]
    std::string idApp;
    /// Rewarded ad-unit id; set at start from the settings. [Default: settings]
    std::string idReward;
    /// Gercek money per reward. [Default: 40]
    int32_t oaPara = 40;
    /// Coins per reward. [Default: 5000]
    int32_t coinpara = 5000;
    /// Not used by the behaviour. [Default: none]
    engine::Handle<engine::Button> rewardButton;
    /// The get-more button: disabled while a video is on its way, enabled after it. [Default: none]
    engine::Handle<engine::Button> BtnReward;
    /// Shows the coin balance after a reward. [Default: none]
    engine::Handle<engine::Text> TxtPoints;

    void start() override;
    void update() override;
    void on_destroy() override;

    void OnGetMorePointsClicked();
    void RequestRewardAd();
    void ShowRewardAd();

    engine::ads::RewardedVideo* adReward = nullptr;  // the network's one rewarded video

protected:
    virtual bool ids_are_test_ids() const { return false; }
    virtual void rewarded(int32_t coins_now);
    virtual void closed();
    void attach_handlers();
    void detach_handlers();
    bool waiting_ = false;  // a video was asked for and has not closed yet
    bool show_when_loaded_ = false;
    engine::ads::ShowId shown_ = 0;
    engine::ads::ShowId paid_ = 0;
    engine::ads::HandlerId handlers_[4] = {};
};

// The same flow, one reward per panel: the button stays disabled after the reward.
class ortakodul : public ortakicinodullureklam {
public:
    /// The reward notice, shown after the reward. [Default: none]
    engine::ObjectRef odulMiktari;

protected:
    bool ids_are_test_ids() const override { return true; }
    void rewarded(int32_t coins_now) override;
    void closed() override;
};

// Rewarded video of the ad-unit network, always preloaded; the button is usable exactly while
// a video is loaded.
class odullureklam : public engine::Component {
public:
    /// Rewarded ad-unit id. [Default: the settings' test id]
    std::string id = engine::ads::current_settings().test.rewarded;
    /// Gercek money per reward. [Default: 40]
    int32_t oaPara = 40;
    /// Coins per reward. [Default: 5000]
    int32_t coinpara = 5000;
    /// The reward button; destroyed after the reward. [Default: none]
    engine::Handle<engine::Button> rewardButton;
    /// Shown after the reward. [Default: none]
    engine::ObjectRef OdulMiktari;
    /// Shown after the reward. [Default: none]
    engine::ObjectRef OdulMiktari2;

    void start() override;
    void update() override;
    void on_destroy() override;
    void ShowAds();

    engine::ads::RewardedVideo* rAd = nullptr;

private:
    engine::ads::ShowId shown_ = 0;
    bool paid_ = false;
    engine::ads::HandlerId handlers_[2] = {};
};

// Placement-network offer with a button refreshed every second; pays gercek money for a
// finished video of any placement it hears, once per scene visit.
class odulluManager : public engine::Component, private engine::ads::PlacementListener {
public:
    /// Gercek money per reward. [Default: 25]
    int32_t oaPara = 25;
    /// Game id. [Default: the settings' game id]
    std::string gameID = engine::ads::current_settings().game_id;
    /// Placement of the offer. [Default: the settings' rewarded placement, "rewardedVideo"]
    std::string placementID = engine::ads::current_settings().rewarded_placement;
    /// Test mode. [Default: the settings' test mode, true]
    bool testModu = engine::ads::current_settings().test_mode;
    /// Shows the gercek-money balance after a reward. [Default: none]
    engine::Handle<engine::Text> coinText;
    /// Removed after the reward. [Default: none]
    engine::ObjectRef nela;
    /// Removed after the reward. [Default: none]
    engine::ObjectRef reklamTusu;
    /// Removed after the reward. [Default: none]
    engine::ObjectRef reklamArkasi;
    /// The ad button, usable while the placement is ready. [Default: none]
    engine::Handle<engine::Button> reklamButonu;
    /// The reward notice. [Default: none]
    engine::ObjectRef odulMiktariGoster;
    /// No behaviour. [Default: none]
    engine::ObjectRef reklamSonrasi;
    /// No behaviour. [Default: none]
    engine::ObjectRef gMoney;

    void start() override;
    void on_destroy() override;
    void ReklamButonuEvent();

private:
    engine::Routine button_timer();
    void on_placement_ready(const std::string& placement) override;
    void on_placement_error(const std::string& message) override;
    void on_placement_start(const std::string& placement) override;
    void on_placement_finish(const std::string& placement, engine::ads::ShowResult result,
                             engine::ads::ShowId show) override;
    bool paid_ = false;
};

// Placement-network video shown with a result callback.
class oyunIciOdulluReklam : public engine::Component {
public:
    /// Gercek money per reward. [Default: 40]
    int32_t oaPara = 40;
    /// Coins per reward. [Default: 5000]
    int32_t coinpara = 5000;
    /// The reward button, disabled after the reward. [Default: none]
    engine::Handle<engine::Button> rewardButton;
    /// The reward notice. [Default: none]
    engine::ObjectRef odulMiktari;
    /// Test mode. [Default: the settings' test mode, true]
    bool testModu = engine::ads::current_settings().test_mode;
    /// Game id. [Default: the settings' game id]
    std::string game_id = engine::ads::current_settings().game_id;
    /// Placement to show. [Default: the settings' rewarded placement, "rewardedVideo"]
    std::string rewardedVideoAds = engine::ads::current_settings().rewarded_placement;

    void start() override;
    void ShowRewardedAd();
    void SetFalse(engine::SceneObject* target);

private:
    void result(engine::ads::ShowResult result, engine::ads::ShowId show);
    engine::ads::ShowId shown_ = 0;
    bool paid_ = false;
};

// Placement-network video shown as soon as one is ready; earns gold held in memory only.
class adsManager : public engine::Component, private engine::ads::PlacementListener {
public:
    /// Game id. [Default: the settings' placeholder, "GAME ID"]
    std::string GameID = engine::ads::current_settings().placeholder_game_id;
    /// Placement to show. [Default: the settings' rewarded placement, "rewardedVideo"]
    std::string RewardedPlacementID = engine::ads::current_settings().rewarded_placement;
    /// Test mode. [Default: the settings' test mode, true]
    bool testModu = engine::ads::current_settings().test_mode;
    /// Gold earned this scene visit (not saved, not shown). [Default: 0]
    int32_t altin = 0;
    /// A show is pending until the placement is ready. [Default: false]
    bool rewardedReklamGosterilecek = false;

    void start() override;
    void update() override;
    void on_destroy() override;
    void RewardedReklamGoster();

private:
    void on_placement_ready(const std::string&) override {}
    void on_placement_error(const std::string& message) override;
    void on_placement_start(const std::string&) override {}
    void on_placement_finish(const std::string& placement, engine::ads::ShowResult result,
                             engine::ads::ShowId show) override;
    engine::ads::ShowId counted_ = 0;
};

void register_rewarded_ads(engine::TypeRegistry& reg);

}  // namespace game
