// The two ad networks as the game sees them, by the calls it makes on them. A phone build backs
// them with the networks' SDKs; this build ships the simulated networks of simulated_ads.h.
//
// The ad-unit network is addressed by an application id and ad-unit ids. It owns one rewarded
// video shared by the whole application (loaded, rewarded and closed events), and makes banner
// views and interstitials per ad-unit id. The placement network is addressed by a game id and
// named placements: it says whether a placement is ready, shows it and reports finished,
// skipped or failed to a callback and to every listener, and has one positioned banner.
//
// Handlers and listeners are attached with the component that owns them and are dropped when
// that component is gone, so no event reaches a scene that has been left. Every show has an
// id, carried by its events, so a handler can tell which video an event belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/kit/ads/ad_settings.h"

namespace engine {
class Component;
}

namespace engine::ads {

// A default ad request: no targeting.
struct AdRequest {};

enum class BannerSize { Standard, Smart };  // Smart spans the screen width
enum class BannerPosition { Top, Bottom, TopCenter, BottomCenter };

using HandlerId = uint64_t;  // 0: none
using AdId = uint32_t;       // a banner view or an interstitial; 0: none
using ShowId = uint32_t;     // one showing of a video; 0: nothing was shown

enum class VideoEvent { Loaded, FailedToLoad, Rewarded, Closed };
enum class InterstitialEvent { Loaded, FailedToLoad, Opening, Closed };
enum class ShowResult { Finished, Skipped, Failed };

// The ad-unit network's one rewarded video.
class RewardedVideo {
public:
    using Handler = std::function<void(ShowId)>;
    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& ad_unit_id) = 0;
    virtual bool is_loaded() const = 0;
    // Shows the loaded video; 0 when none is loaded.
    virtual ShowId show() = 0;
    virtual HandlerId attach(VideoEvent event, Component* owner, Handler handler) = 0;
    virtual void detach(HandlerId id) = 0;
};

class AdUnitNetwork {
public:
    using InterstitialHandler = std::function<void()>;
    virtual ~AdUnitNetwork() = default;
    virtual void initialize(const std::string& app_id) = 0;
    virtual RewardedVideo& rewarded_video() = 0;

    virtual AdId create_banner(const std::string& ad_unit_id, BannerSize size, BannerPosition position) = 0;
    virtual void load_banner(AdId banner, const AdRequest& request) = 0;  // shown once loaded
    virtual void destroy_banner(AdId banner) = 0;

    virtual AdId create_interstitial(const std::string& ad_unit_id) = 0;
    virtual void load_interstitial(AdId interstitial, const AdRequest& request) = 0;
    virtual bool interstitial_loaded(AdId interstitial) const = 0;
    virtual void show_interstitial(AdId interstitial) = 0;
    virtual void destroy_interstitial(AdId interstitial) = 0;
    virtual HandlerId attach(AdId interstitial, InterstitialEvent event, Component* owner,
                             InterstitialHandler handler) = 0;
    virtual void detach(HandlerId id) = 0;
};

// Hears every notification of the placement network while registered.
class PlacementListener {
public:
    virtual ~PlacementListener() = default;
    virtual void on_placement_ready(const std::string& placement) = 0;
    virtual void on_placement_error(const std::string& message) = 0;
    virtual void on_placement_start(const std::string& placement) = 0;
    virtual void on_placement_finish(const std::string& placement, ShowResult result, ShowId show) = 0;
};

class PlacementNetwork {
public:
    using ResultCallback = std::function<void(ShowResult, ShowId)>;
    virtual ~PlacementNetwork() = default;
    virtual void initialize(const std::string& game_id, bool test_mode) = 0;
    virtual void add_listener(Component* owner, PlacementListener* listener) = 0;
    virtual void remove_listener(PlacementListener* listener) = 0;
    virtual bool is_ready(const std::string& placement) const = 0;
    // Shows a ready placement; 0 (and nothing else) when it is not ready.
    virtual ShowId show(const std::string& placement, ResultCallback on_result = {}) = 0;
    virtual void set_banner_position(BannerPosition position) = 0;
    virtual void show_banner(const std::string& placement) = 0;
    virtual void hide_banner() = 0;
};

// The engine module that provides both networks and their settings.
class AdServices : public EngineModule {
public:
    void attach(Services& s) override { s.ads = this; }
    virtual AdUnitNetwork& ad_unit() = 0;
    virtual PlacementNetwork& placement() = 0;
    virtual const AdSettings& settings() const = 0;
};

// The built-in settings (those of an empty content/ads.json): what an ad component's fields
// start as. A field still at its built-in value takes the engine's setting when the component
// wakes (the ad components do that).
const AdSettings& builtin_settings();

}  // namespace engine::ads
