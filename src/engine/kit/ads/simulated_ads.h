// The simulated ad networks: both networks of ad_networks.h as one engine module, with no
// network traffic and no thread. Loads complete after the settings' delay (or fail without
// fill); videos are full-screen overlays with a countdown, a close button (and a skip button
// on the placement network) and a finished state; banners are strips at the top or bottom
// edge; interstitials a full-screen card with a close button. Time is real time, so a paused
// game still plays its adverts.
//
// Register it after the UI module so that it draws on top; while an advert covers the screen
// the UI takes no pointer input.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/kit/ads/ad_networks.h"
#include "engine/ui/ui_layout.h"

namespace engine::ui {
class Painter;
}

namespace engine::ads {

class SimulatedAds final : public AdServices, private AdUnitNetwork, private RewardedVideo, private PlacementNetwork {
public:
    explicit SimulatedAds(AdSettings settings = {});
    ~SimulatedAds() override;
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;

    AdUnitNetwork& ad_unit() override { return *this; }
    PlacementNetwork& placement() override { return *this; }
    const AdSettings& settings() const override { return settings_; }
    // Tests and the settings file change the simulation here (fill, delay, viewer ...).
    AdSettings& simulation() { return settings_; }

    using AdServices::attach;  // the module's own, beside the networks' handler attach
    void begin_frame(Engine& engine) override;
    void render(Engine& engine) override;
    bool covers_screen() const override { return overlay_.kind != Overlay::None; }
    // The strips the shown banners take, for canvases that keep clear of them.
    Edges reserved_edges(glm::vec2 screen) const override;

    // What covers the screen.
    enum class Overlay { None, RewardedVideo, Interstitial, PlacementVideo };
    Overlay overlay() const { return overlay_.kind; }
    bool overlay_finished() const { return overlay_.finished; }
    // The viewer's buttons; a click on them does the same.
    void press_close();
    void press_skip();  // placement videos, once skip_after has passed
    // The next placement show fails instead of playing.
    void fail_next_show() { fail_next_show_ = true; }

    struct ShownBanner {
        BannerPosition position;
        BannerSize size;
        std::string name;  // ad-unit id or placement
        ui::Rect rect;     // on a screen of `screen` pixels
    };
    std::vector<ShownBanner> shown_banners(glm::vec2 screen) const;

    // Raw events as a real SDK might deliver them, in any order and repeated (tests).
    void raise(VideoEvent event, ShowId show);
    void raise_finish(const std::string& placement, ShowResult result, ShowId show);
    ShowId last_show() const { return serial_; }

    struct OverlayButtons {
        ui::Rect close;
        ui::Rect skip;  // empty when there is no skip button
    };
    OverlayButtons overlay_buttons(glm::vec2 screen) const;

private:
    enum class Load { Empty, Loading, Loaded };
    struct VideoHandler {
        HandlerId id;
        VideoEvent event;
        Handle<Component> owner;
        RewardedVideo::Handler fn;
    };
    struct AdUnitAd {
        std::string unit;
        Load load = Load::Empty;
        float wait = 0.0f;
        bool banner = false;
        BannerSize size = BannerSize::Standard;
        BannerPosition position = BannerPosition::Bottom;
    };
    struct InterstitialHandlerEntry {
        HandlerId id;
        AdId ad;
        InterstitialEvent event;
        Handle<Component> owner;
        InterstitialHandler fn;
    };
    struct Listener {
        Handle<Component> owner;
        PlacementListener* listener;
    };
    struct Placement {
        Load load = Load::Empty;
        float wait = 0.0f;
    };
    struct OverlayState {
        Overlay kind = Overlay::None;
        float elapsed = 0.0f;
        bool finished = false;
        ShowId show = 0;
        AdId interstitial = 0;
        std::string placement;
        PlacementNetwork::ResultCallback on_result;
    };

    // AdUnitNetwork
    void initialize(const std::string& app_id) override;
    RewardedVideo& rewarded_video() override { return *this; }
    AdId create_banner(const std::string& ad_unit_id, BannerSize size, BannerPosition position) override;
    void load_banner(AdId banner, const AdRequest& request) override;
    void destroy_banner(AdId banner) override;
    AdId create_interstitial(const std::string& ad_unit_id) override;
    void load_interstitial(AdId interstitial, const AdRequest& request) override;
    bool interstitial_loaded(AdId interstitial) const override;
    void show_interstitial(AdId interstitial) override;
    void destroy_interstitial(AdId interstitial) override;
    HandlerId attach(AdId interstitial, InterstitialEvent event, Component* owner,
                     InterstitialHandler handler) override;
    // RewardedVideo
    void load(const AdRequest& request, const std::string& ad_unit_id) override;
    bool is_loaded() const override { return video_.load == Load::Loaded; }
    ShowId show() override;
    HandlerId attach(VideoEvent event, Component* owner, RewardedVideo::Handler handler) override;
    void detach(HandlerId id) override;
    // PlacementNetwork
    void initialize(const std::string& game_id, bool test_mode) override;
    void add_listener(Component* owner, PlacementListener* listener) override;
    void remove_listener(PlacementListener* listener) override;
    bool is_ready(const std::string& placement) const override;
    ShowId show(const std::string& placement, ResultCallback on_result) override;
    void set_banner_position(BannerPosition position) override { placement_banner_position_ = position; }
    void show_banner(const std::string& placement) override;
    void hide_banner() override { placement_banner_.clear(); }

    void advance(float dt);
    void emit(VideoEvent event, ShowId show);
    void emit(AdId ad, InterstitialEvent event);
    template <class Fn>
    void each_listener(Fn fn);
    Placement& placement_state(const std::string& name);
    void end_overlay(bool closed_by_viewer);
    void click(glm::vec2 at, glm::vec2 screen);

    AdSettings settings_;
    const AdSettings* previous_settings_ = nullptr;  // current_settings() again once this module goes
    AdUnitAd video_;
    std::map<AdId, AdUnitAd> ads_;
    std::vector<VideoHandler> video_handlers_;
    std::vector<InterstitialHandlerEntry> interstitial_handlers_;
    std::vector<Listener> listeners_;
    std::map<std::string, Placement, std::less<>> placements_;
    bool placement_initialized_ = false;
    bool test_mode_ = false;
    std::string placement_banner_;
    BannerPosition placement_banner_position_ = BannerPosition::BottomCenter;
    OverlayState overlay_;
    std::vector<int> pressed_on_overlay_;  // fingers that came down on the advert showing now
    bool mouse_pressed_on_overlay_ = false;
    bool fail_next_show_ = false;
    AdId next_ad_ = 1;
    HandlerId next_handler_ = 1;
    ShowId serial_ = 0;
    std::unique_ptr<ui::Painter> painter_;
    bool painter_failed_ = false;
    std::string label_;  // a banner's text, kept between frames with its room
    // fn(position, size, name) for each banner on show: the loaded ad units', then the
    // placement's.
    template <class Fn>
    void for_each_banner(Fn&& fn) const;
};

}  // namespace engine::ads
