/*
 * Plays both ad networks inside the program, with timers in place of downloads and a drawn overlay
 * in place of a video. A load request starts a countdown; begin_frame runs it down through
 * advance, which marks the ad loaded or failed and tells the handlers. Showing an ad fills
 * overlay_, the single full-screen slot shared by both networks, so a second show is refused until
 * end_overlay empties it and reports the outcome. Clicks and drawing take their button rectangles
 * from the same function. Handlers may call back into this object, so state is generally updated
 * before they are told.
 */
#include "engine/kit/ads/simulated_ads.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_painter.h"

namespace engine::ads {
namespace {

// Points at settings owned by someone else; null means the built-in defaults.
const AdSettings* g_current = nullptr;

// Sizes in density-independent pixels of a reference screen whose short side is 720 pixels.
constexpr glm::vec2 kStandardBanner{320.0f, 50.0f};
// Button side and its distance from the screen edge, in the same units as the banner.
constexpr float kButton = 56.0f;
constexpr float kMargin = 24.0f;

// Pixels per dp. A phone's density does not change when it turns, so this follows the short
// side: scaled by the height alone, a portrait banner took four fifths of the width.
float dp(glm::vec2 screen) {
    // 1280x720 and 720x1280 both give 1, and 1080x1920 gives 1.5. The floor of 0.25 keeps adverts
    // from shrinking to nothing in a tiny window.
    return std::max(std::min(screen.x, screen.y) / 720.0f, 0.25f);
}

// A handle that no longer yields its object means the owner is gone, and its handlers must not be
// called.
template <class T>
bool alive(const Handle<T>& owner) {
    return owner.get() != nullptr;
}

}  // namespace

// Returns a reference to the current settings without copying, so it should not be kept beyond the
// life of whoever set them.
const AdSettings& current_settings() {
    static const AdSettings defaults;
    return g_current ? *g_current : defaults;
}

// Only the pointer is stored: the settings must outlive their use here, and null goes back to the
// defaults.
void set_current_settings(const AdSettings* settings) {
    g_current = settings;
}

// Publishes its own copy of the settings and remembers what was current before, so that the
// destructor can put it back.
SimulatedAds::SimulatedAds(AdSettings settings) : settings_(std::move(settings)) {
    previous_settings_ = g_current;
    g_current = &settings_;
}

SimulatedAds::~SimulatedAds() {
    // Restores the earlier settings only if this object's are still current; settings put in place
    // since then are left alone.
    if (g_current == &settings_) g_current = previous_settings_;
}

// ---------------------------------------------------------------------------------------------
// Ad-unit network

void SimulatedAds::initialize(const std::string& app_id) {
    log::debug("ads: ad-unit network ready for \"" + app_id + "\"");
}

// Does nothing while a rewarded video is on screen or one is already loading or loaded, so
// repeated requests neither restart the countdown nor change the unit. After a failed load the
// state is Empty again and a new request is accepted.
void SimulatedAds::load(const AdRequest&, const std::string& ad_unit_id) {
    if (overlay_.kind == Overlay::RewardedVideo || video_.load != Load::Empty) return;
    video_.unit = ad_unit_id;
    video_.load = Load::Loading;
    video_.wait = settings_.load_delay;
}

// Refuses with 0 when nothing is loaded or any full-screen advert is up, whichever network it came
// from.
ShowId SimulatedAds::show() {
    if (video_.load != Load::Loaded || overlay_.kind != Overlay::None) return 0;
    video_.load = Load::Empty;  // a video plays once
    overlay_ = {};
    overlay_.kind = Overlay::RewardedVideo;
    // One counter serves rewarded videos, interstitials and placement videos, so ids do not repeat
    // between the kinds.
    overlay_.show = ++serial_;
    return overlay_.show;
}

// Video and interstitial handlers draw ids from the same counter, which lets detach search both
// lists with one id.
HandlerId SimulatedAds::attach(VideoEvent event, Component* owner, RewardedVideo::Handler handler) {
    video_handlers_.push_back({next_handler_, event, Handle<Component>(owner), std::move(handler)});
    return next_handler_++;
}

void SimulatedAds::detach(HandlerId id) {
    std::erase_if(video_handlers_, [id](const VideoHandler& h) { return h.id == id; });
    std::erase_if(interstitial_handlers_, [id](const InterstitialHandlerEntry& h) { return h.id == id; });
}

void SimulatedAds::emit(VideoEvent event, ShowId show) {
    // Handlers of components that are gone are dropped; a handler may attach or detach others.
    std::erase_if(video_handlers_, [](const VideoHandler& h) { return !alive(h.owner); });
    // Runs over a copy, because a handler that attaches or detaches changes the real list. A
    // handler attached during this event is not in the copy and first hears the next one.
    std::vector<VideoHandler> now = video_handlers_;
    for (const VideoHandler& h : now) {
        // An entry detached by an earlier handler is still in the copy, so it is looked up again.
        // If A detaches B, B is not called.
        const bool still = std::any_of(video_handlers_.begin(), video_handlers_.end(),
                                       [&](const VideoHandler& v) { return v.id == h.id; });
        if (h.event == event && still && alive(h.owner)) h.fn(show);
    }
}

// Sends the event to the handlers and nothing more: neither the video's load state nor the overlay
// changes.
void SimulatedAds::raise(VideoEvent event, ShowId show) {
    emit(event, show);
}

// Banners and interstitials share one table and one id counter, and the banner flag tells them
// apart. Nothing appears until load_banner has been called and its countdown is over.
AdId SimulatedAds::create_banner(const std::string& ad_unit_id, BannerSize size, BannerPosition position) {
    AdUnitAd ad;
    ad.unit = ad_unit_id;
    ad.banner = true;
    ad.size = size;
    ad.position = position;
    ads_[next_ad_] = ad;
    return next_ad_++;
}

void SimulatedAds::load_banner(AdId banner, const AdRequest&) {
    auto it = ads_.find(banner);
    // Unknown ids, interstitial ids and banners already loading or loaded are ignored, so a
    // repeated request does not restart the wait.
    if (it == ads_.end() || !it->second.banner || it->second.load != Load::Empty) return;
    it->second.load = Load::Loading;
    it->second.wait = settings_.load_delay;
}

void SimulatedAds::destroy_banner(AdId banner) {
    auto it = ads_.find(banner);
    // The flag check keeps an interstitial's id from being destroyed through the banner call.
    if (it != ads_.end() && it->second.banner) ads_.erase(it);
}

AdId SimulatedAds::create_interstitial(const std::string& ad_unit_id) {
    AdUnitAd ad;
    ad.unit = ad_unit_id;
    ads_[next_ad_] = ad;
    return next_ad_++;
}

void SimulatedAds::load_interstitial(AdId interstitial, const AdRequest&) {
    auto it = ads_.find(interstitial);
    // Only an Empty interstitial starts loading: one that is new, already shown, or whose last
    // load failed.
    if (it == ads_.end() || it->second.banner || it->second.load != Load::Empty) return;
    it->second.load = Load::Loading;
    it->second.wait = settings_.load_delay;
}

bool SimulatedAds::interstitial_loaded(AdId interstitial) const {
    auto it = ads_.find(interstitial);
    return it != ads_.end() && !it->second.banner && it->second.load == Load::Loaded;
}

void SimulatedAds::show_interstitial(AdId interstitial) {
    // Unlike a rewarded show, a refusal is not reported: no overlay and no event.
    if (!interstitial_loaded(interstitial) || overlay_.kind != Overlay::None) return;
    // Marked as spent before Opening is sent, so a handler of that event can already request the
    // next load.
    ads_[interstitial].load = Load::Empty;  // spent
    overlay_ = {};
    overlay_.kind = Overlay::Interstitial;
    overlay_.interstitial = interstitial;
    overlay_.show = ++serial_;
    // Sent last, once the overlay is complete, so a handler that destroys the interstitial also
    // clears its overlay.
    emit(interstitial, InterstitialEvent::Opening);
}

// Removes the ad with its handlers. If it is on screen the overlay goes too, without a Closed
// event.
void SimulatedAds::destroy_interstitial(AdId interstitial) {
    auto it = ads_.find(interstitial);
    if (it == ads_.end() || it->second.banner) return;
    ads_.erase(it);
    std::erase_if(interstitial_handlers_,
                  [interstitial](const InterstitialHandlerEntry& h) { return h.ad == interstitial; });
    if (overlay_.kind == Overlay::Interstitial && overlay_.interstitial == interstitial) overlay_ = {};
}

HandlerId SimulatedAds::attach(AdId interstitial, InterstitialEvent event, Component* owner,
                               InterstitialHandler handler) {
    interstitial_handlers_.push_back(
        {next_handler_, interstitial, event, Handle<Component>(owner), std::move(handler)});
    return next_handler_++;
}

// Works like the video version, with a copy and a second lookup, but calls only handlers attached
// to this ad.
void SimulatedAds::emit(AdId ad, InterstitialEvent event) {
    std::erase_if(interstitial_handlers_, [](const InterstitialHandlerEntry& h) { return !alive(h.owner); });
    std::vector<InterstitialHandlerEntry> now = interstitial_handlers_;
    for (const InterstitialHandlerEntry& h : now) {
        const bool still = std::any_of(interstitial_handlers_.begin(), interstitial_handlers_.end(),
                                       [&](const InterstitialHandlerEntry& v) { return v.id == h.id; });
        if (h.ad == ad && h.event == event && still && alive(h.owner)) h.fn();
    }
}

// ---------------------------------------------------------------------------------------------
// Placement network

void SimulatedAds::initialize(const std::string& game_id, bool test_mode) {
    // Several components may initialize the network. Only the first call is logged; later ones
    // update the test mode and leave existing placements alone.
    if (!placement_initialized_) {
        log::debug("ads: placement network ready for \"" + game_id + "\"" + (test_mode ? " (test mode)" : ""));
    }
    placement_initialized_ = true;
    test_mode_ = test_mode;
    // Looking up a state creates it, so this starts loading the three named placements at once.
    for (const std::string* name :
         {&settings_.rewarded_placement, &settings_.interstitial_placement, &settings_.banner_placement}) {
        placement_state(*name);
    }
}

// The first request for a name creates its entry already loading with a full delay; later ones
// return it as it stands.
SimulatedAds::Placement& SimulatedAds::placement_state(const std::string& name) {
    auto it = placements_.find(name);
    if (it == placements_.end()) {
        it = placements_.emplace(name, Placement{Load::Loading, settings_.load_delay}).first;
    }
    return it->second;
}

void SimulatedAds::add_listener(Component* owner, PlacementListener* listener) {
    // Removing first keeps a listener from being registered twice and called twice; the latest
    // owner is the one that counts.
    remove_listener(listener);
    listeners_.push_back({Handle<Component>(owner), listener});
}

void SimulatedAds::remove_listener(PlacementListener* listener) {
    std::erase_if(listeners_, [listener](const Listener& l) { return l.listener == listener; });
}

// Calls fn for each registered listener with a living owner, under the same rules as emit: dead
// owners are dropped, the loop runs over a copy, and a listener removed on the way is skipped.
template <class Fn>
void SimulatedAds::each_listener(Fn fn) {
    std::erase_if(listeners_, [](const Listener& l) { return !alive(l.owner); });
    std::vector<Listener> now = listeners_;
    for (const Listener& l : now) {
        const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                       [&](const Listener& v) { return v.listener == l.listener; });
        // The listener is a bare pointer, and the owner's handle is the only sign that it still
        // exists. A listener must therefore live as long as its owner or be removed earlier.
        if (still && alive(l.owner)) fn(*l.listener);
    }
}

// Before initialize nothing is ready. Asking about an unknown name gives false and does not begin
// a load.
bool SimulatedAds::is_ready(const std::string& placement) const {
    if (!placement_initialized_) return false;
    auto it = placements_.find(placement);
    return it != placements_.end() && it->second.load == Load::Loaded;
}

ShowId SimulatedAds::show(const std::string& placement, ResultCallback on_result) {
    if (!is_ready(placement) || overlay_.kind != Overlay::None) return 0;
    const ShowId id = ++serial_;
    Placement& state = placement_state(placement);
    // The next load counts down behind the video: with a delay of 1 second and a video of 5, the
    // placement is ready again before the first video ends.
    state.load = Load::Loading;  // the next one is fetched at once
    state.wait = settings_.load_delay;
    // A one-time failure. The callback and listeners hear Failed before this function returns, so
    // they receive the id before the caller does, and no overlay opens.
    if (fail_next_show_) {
        fail_next_show_ = false;
        if (on_result) on_result(ShowResult::Failed, id);
        each_listener([&](PlacementListener& l) { l.on_placement_finish(placement, ShowResult::Failed, id); });
        return id;
    }
    overlay_ = {};
    overlay_.kind = Overlay::PlacementVideo;
    overlay_.show = id;
    overlay_.placement = placement;
    // Kept with the overlay until end_overlay calls it with the result.
    overlay_.on_result = std::move(on_result);
    each_listener([&](PlacementListener& l) { l.on_placement_start(placement); });
    return id;
}

// Tells listeners of a finish without touching the overlay, and without calling any callback given
// to show.
void SimulatedAds::raise_finish(const std::string& placement, ShowResult result, ShowId show) {
    each_listener([&](PlacementListener& l) { l.on_placement_finish(placement, result, show); });
}

void SimulatedAds::show_banner(const std::string& placement) {
    // A placement that is not ready is ignored, not queued, so the caller has to ask again later.
    // Showing a banner does not use up its placement.
    if (is_ready(placement)) placement_banner_ = placement;
}

// ---------------------------------------------------------------------------------------------
// Time, the viewer and the buttons

void SimulatedAds::advance(float dt) {
    // The wait shrinks only while loading, because && stops first otherwise. With a delay of 1
    // second and frames of 0.4, it goes 0.6, 0.2, -0.2 and the video loads in the third frame.
    if (video_.load == Load::Loading && (video_.wait -= dt) <= 0.0f) {
        // The state is set before the event, so a handler may show the video, or retry after a
        // failure, at once. The id is 0 because no showing is involved.
        video_.load = settings_.fill ? Load::Loaded : Load::Empty;
        emit(settings_.fill ? VideoEvent::Loaded : VideoEvent::FailedToLoad, 0);
    }
    for (auto& [id, ad] : ads_) {
        if (ad.load != Load::Loading || (ad.wait -= dt) > 0.0f) continue;
        // A switched-off ad stays in Loading, so it reports neither success nor failure.
        if (!(ad.banner ? settings_.banners : settings_.interstitials)) continue;  // switched off: never arrives
        ad.load = settings_.fill ? Load::Loaded : Load::Empty;
        // Banners send no events; they simply begin to appear in for_each_banner.
        if (!ad.banner) {
            const AdId ad_id = id;
            emit(ad_id, settings_.fill ? InterstitialEvent::Loaded : InterstitialEvent::FailedToLoad);
        }
    }
    for (auto& [name, p] : placements_) {
        // Placement countdowns stand still until the network is initialized.
        if (!placement_initialized_ || p.load != Load::Loading || (p.wait -= dt) > 0.0f) continue;
        if ((name == settings_.banner_placement && !settings_.banners) ||
            (name == settings_.interstitial_placement && !settings_.interstitials)) {
            continue;  // switched off: never ready
        }
        const std::string placement = name;
        if (settings_.fill) {
            p.load = Load::Loaded;
            each_listener([&](PlacementListener& l) { l.on_placement_ready(placement); });
        } else {
            p.load = Load::Empty;
            each_listener([&](PlacementListener& l) { l.on_placement_error("no advert to show for " + placement); });
        }
    }
    // Loads above progress whether or not an advert is up; the rest concerns only the advert on
    // screen.
    if (overlay_.kind == Overlay::None) return;
    overlay_.elapsed += dt;
    const std::string& viewer = settings_.viewer;
    // These two viewers end the advert on the first advance that sees it. If the video has not
    // finished, a rewarded one closes without its reward and a placement one reports Skipped.
    if (viewer == "close") return press_close();
    // Only placement videos can be skipped, so the other kinds are closed instead.
    if (viewer == "skip") return overlay_.kind == Overlay::PlacementVideo ? press_skip() : press_close();
    if (!overlay_.finished && overlay_.elapsed >= settings_.video_seconds) {
        // Set once per overlay, so Rewarded is sent a single time. A video closed before
        // video_seconds never gets here and sends only Closed.
        overlay_.finished = true;
        if (overlay_.kind == Overlay::RewardedVideo) emit(VideoEvent::Rewarded, overlay_.show);
    }
    // This also applies to interstitials, which close themselves after video_seconds under this
    // viewer.
    if (overlay_.finished && viewer == "finish") press_close();
}

// Empties the slot before telling anyone, so a handler of the closing event can show or load the
// next advert. The details the events need are moved into ended first, and remembered presses are
// dropped so they cannot act on what comes next.
void SimulatedAds::end_overlay(bool closed_by_viewer) {
    OverlayState ended = std::move(overlay_);
    overlay_ = {};
    pressed_on_overlay_.clear();
    mouse_pressed_on_overlay_ = false;
    switch (ended.kind) {
        case Overlay::RewardedVideo:
            emit(VideoEvent::Closed, ended.show);
            break;
        case Overlay::Interstitial:
            emit(ended.interstitial, InterstitialEvent::Closed);
            break;
        case Overlay::PlacementVideo: {
            // Skipped needs both an unfinished video and a viewer who ended it. A 5-second video
            // closed after 3 seconds is Skipped; one that ran to its end is Finished however it
            // was closed.
            const ShowResult result = ended.finished || !closed_by_viewer ? ShowResult::Finished : ShowResult::Skipped;
            // The caller's own callback hears the result before the listeners do.
            if (ended.on_result) ended.on_result(result, ended.show);
            each_listener([&](PlacementListener& l) { l.on_placement_finish(ended.placement, result, ended.show); });
            break;
        }
        case Overlay::None:
            break;
    }
}

void SimulatedAds::press_close() {
    if (overlay_.kind == Overlay::None) return;
    // A placement video has no close button before its end; closing it early is a skip.
    end_overlay(true);
}

void SimulatedAds::press_skip() {
    if (overlay_.kind != Overlay::PlacementVideo || overlay_.finished) return;
    // With skip_after at 2, a press at 1.5 seconds does nothing. The "skip" viewer is exempt so
    // that it can end the video at once.
    if (overlay_.elapsed < settings_.skip_after && settings_.viewer != "skip") return;
    end_overlay(true);
}

// Works out which buttons exist now and where; a missing one keeps an empty rectangle, which
// render does not draw. The y axis points up. On a 1280x720 screen the close button spans (1200,
// 640) to (1256, 696), and the skip button sits at the bottom right, 145.6 by 56 pixels.
SimulatedAds::OverlayButtons SimulatedAds::overlay_buttons(glm::vec2 screen) const {
    const float u = dp(screen);
    const float size = kButton * u;
    const glm::vec2 top_right{screen.x - kMargin * u, screen.y - kMargin * u};
    OverlayButtons b;
    b.close = {top_right - glm::vec2(size), top_right};
    // The skip button exists from skip_after until the video finishes, when the close button takes
    // over.
    if (overlay_.kind == Overlay::PlacementVideo && !overlay_.finished && overlay_.elapsed >= settings_.skip_after) {
        const glm::vec2 skip_size{size * 2.6f, size};
        const glm::vec2 corner{screen.x - kMargin * u, kMargin * u};
        b.skip = {corner - glm::vec2(skip_size.x, 0.0f), corner + glm::vec2(0.0f, skip_size.y)};
    }
    // Videos show their close button only once finished (ad-unit videos may always be closed,
    // forfeiting the reward); a card may always be closed.
    if (overlay_.kind == Overlay::PlacementVideo && !overlay_.finished) b.close = {};
    return b;
}

void SimulatedAds::click(glm::vec2 at, glm::vec2 screen) {
    // Uses the buttons as they are at the release, so one that has appeared or gone since the
    // press counts in its present state.
    const OverlayButtons b = overlay_buttons(screen);
    if (b.close.contains(at)) {
        press_close();
    } else if (b.skip.contains(at)) {
        press_skip();
    }
}

// Time moves before input is read, so an advert that ends this frame gets no click. Unscaled time
// keeps adverts running when the game's clock is slowed or stopped.
void SimulatedAds::begin_frame(Engine& engine) {
    advance(engine.time().unscaled_delta_time);
    if (overlay_.kind == Overlay::None) {
        // With no advert up, presses belong to the game and must not be remembered for a later
        // one.
        pressed_on_overlay_.clear();
        mouse_pressed_on_overlay_ = false;
        return;
    }
    const Input& in = engine.input();
    glm::vec2 screen = in.screen_size();
    // Written as a negated test so that a NaN size is replaced as well as zero or a negative one.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) screen = {1280.0f, 720.0f};
    // A click is a press and a release on this advert: a finger that came down before it
    // appeared (the tap that asked for it, the tap that closed the advert before it) presses
    // none of its buttons. The desktop reports the held mouse button as a finger too; while a
    // finger is down the mouse is not read, so one click is never taken twice.
    const int touches = in.touch_count();
    for (int i = 0; i < touches; ++i) {
        const Touch t = in.touch(i);
        const auto on_overlay = std::find(pressed_on_overlay_.begin(), pressed_on_overlay_.end(), t.finger_id);
        if (t.phase == TouchPhase::Began) {
            if (on_overlay == pressed_on_overlay_.end()) pressed_on_overlay_.push_back(t.finger_id);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            if (on_overlay == pressed_on_overlay_.end()) continue;
            // Erased before the click, because a click can end the overlay, which clears this list
            // and would leave the iterator invalid.
            pressed_on_overlay_.erase(on_overlay);
            // A cancelled touch is forgotten without pressing anything.
            if (t.phase == TouchPhase::Ended) click(t.position, screen);
            if (overlay_.kind == Overlay::None) return;  // the fingers of the next advert start afresh
        }
    }
    if (touches > 0) return;
    // The press is checked before the release, so a click that begins and ends in one frame still
    // counts.
    if (in.mouse_button_down(0)) mouse_pressed_on_overlay_ = true;
    // exchange clears the mark on each release, so one press gives at most one click.
    if (in.mouse_button_up(0) && std::exchange(mouse_pressed_on_overlay_, false)) click(in.mouse_position(), screen);
}

namespace {

// The plain and Center positions are treated alike, since place_banner centres every banner.
bool at_top(BannerPosition pos) {
    return pos == BannerPosition::Top || pos == BannerPosition::TopCenter;
}

// Screen y grows upwards, so a bottom banner starts at 0. On 1280x720 a Standard one covers x 480
// to 800 and y 0 to 50, or y 670 to 720 at the top; a Smart one has the same height and the full
// width.
ui::Rect place_banner(BannerPosition pos, BannerSize size, glm::vec2 screen) {
    const float u = dp(screen);
    const glm::vec2 extent =
        size == BannerSize::Smart ? glm::vec2(screen.x, kStandardBanner.y * u) : kStandardBanner * u;
    const float x0 = (screen.x - extent.x) * 0.5f;
    const float y0 = at_top(pos) ? screen.y - extent.y : 0.0f;
    return ui::Rect{{x0, y0}, {x0 + extent.x, y0 + extent.y}};
}

}  // namespace

// Visits the loaded banner views and then the placement banner, if one is set. Drawing, layout and
// shown_banners all go through here, so they agree on what is visible.
template <class Fn>
void SimulatedAds::for_each_banner(Fn&& fn) const {
    for (const auto& [id, ad] : ads_) {
        if (ad.banner && ad.load == Load::Loaded) fn(ad.position, ad.size, ad.unit);
    }
    if (!placement_banner_.empty()) fn(placement_banner_position_, BannerSize::Standard, placement_banner_);
}

// Gives the same rectangles that render draws for this screen size.
std::vector<SimulatedAds::ShownBanner> SimulatedAds::shown_banners(glm::vec2 screen) const {
    std::vector<ShownBanner> out;
    for_each_banner([&](BannerPosition pos, BannerSize size, const std::string& name) {
        out.push_back({pos, size, name, place_banner(pos, size, screen)});
    });
    return out;
}

EngineModule::Edges SimulatedAds::reserved_edges(glm::vec2 screen) const {
    // Read every frame by the layout: walks the banners without building a list.
    Edges e;
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return e;
    for_each_banner([&](BannerPosition pos, BannerSize size, const std::string&) {
        float& edge = at_top(pos) ? e.top : e.bottom;
        // Banners on one edge overlap rather than stack, so the tallest decides: two 50-pixel
        // banners at the bottom reserve 50, not 100.
        edge = std::max(edge, place_banner(pos, size, screen).size().y);
    });
    return e;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SimulatedAds::render(Engine& engine) {
    Renderer* renderer = engine.renderer();
    // Without a window or GL there is nothing to draw on. The last test stops a painter that
    // failed once from being retried, and logged, every frame.
    if (!renderer || !renderer->has_gl() || !renderer->window() || painter_failed_) return;
    const glm::vec2 screen = renderer->window()->size();
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    // Drawn every frame a banner shows: the banners are walked and labelled in place, so a
    // frame allocates nothing.
    bool any_banner = false;
    for_each_banner([&](BannerPosition, BannerSize, const std::string&) { any_banner = true; });
    if (!any_banner && overlay_.kind == Overlay::None) return;
    // The painter is created when the first advert appears, so a run that shows none never sets
    // one up. It is kept only after init succeeds.
    if (!painter_) {
        auto p = std::make_unique<ui::Painter>();
        std::string error;
        if (!p->init(error)) {
            log::error("ads: cannot draw adverts: " + error);
            painter_failed_ = true;
            return;
        }
        painter_ = std::move(p);
    }
    // Either font may be null; the shapes are then drawn without their text.
    const ui::Font* regular = ui::Font::regular();
    const ui::Font* bold = ui::Font::bold();
    const float u = dp(screen);
    ui::Painter& paint = *painter_;
    // Every early return lies above this line, so begin is always matched by the end below.
    paint.begin(screen);
    const Color strip{0.98f, 0.85f, 0.25f, 1.0f};
    const Color ink{0.1f, 0.1f, 0.12f, 1.0f};
    for_each_banner([&](BannerPosition pos, BannerSize size, const std::string& name) {
        const ui::Rect rect = place_banner(pos, size, screen);
        paint.shape(ui::Shape::RoundRect, rect, strip, 4.0f * u);
        if (!regular) return;
        // label_ is a member, so its storage is reused from one banner and frame to the next.
        label_.assign("Test ad: ");
        label_ += name;
        paint.text(*regular, label_, rect, 20.0f * u, 1, ink);
    });
    if (overlay_.kind != Overlay::None) {
        const ui::Rect full{{0.0f, 0.0f}, screen};
        // Drawn after the banners and nearly opaque, so it covers them while a full-screen advert
        // is up.
        paint.shape(ui::Shape::RoundRect, full, Color{0.05f, 0.06f, 0.09f, 0.96f});
        const bool card = overlay_.kind == Overlay::Interstitial;
        // A placement video other than the rewarded one is an interstitial video: no reward.
        const bool rewarded =
            overlay_.kind == Overlay::RewardedVideo ||
            (overlay_.kind == Overlay::PlacementVideo && overlay_.placement == settings_.rewarded_placement);
        const char* title = card ? "Interstitial ad" : rewarded ? "Rewarded video" : "Video ad";
        const float length = settings_.video_seconds;
        std::string line;
        if (card) {
            line = "Close it to go on";
        } else if (overlay_.finished) {
            // The ad-unit network pays as the video ends, the placement network when it closes.
            line = !rewarded                                 ? "Video finished: close it to go on"
                   : overlay_.kind == Overlay::RewardedVideo ? "Reward earned: close it to go on"
                                                             : "Video finished: close it to collect";
        } else {
            // Rounded up, so 3.8 seconds left reads 4 and the text does not reach 0 early. The max
            // covers a frame that overshoots the end.
            const int left = static_cast<int>(std::ceil(std::max(length - overlay_.elapsed, 0.0f)));
            line = (rewarded ? "Reward in " : "Ends in ") + std::to_string(left) + " s";
        }
        // Both boxes are fractions of the height with y pointing up, so the title is above the
        // line: on a 720-pixel screen it takes 396 to 504.
        const ui::Rect title_box{{0.0f, screen.y * 0.55f}, {screen.x, screen.y * 0.70f}};
        const ui::Rect line_box{{0.0f, screen.y * 0.42f}, {screen.x, screen.y * 0.52f}};
        if (bold) paint.text(*bold, std::string(title) + " (test)", title_box, 56.0f * u, 1, Color::white());
        if (regular) paint.text(*regular, line, line_box, 32.0f * u, 1, Color{0.8f, 0.85f, 0.9f, 1.0f});
        if (!card) {
            const ui::Rect bar{{screen.x * 0.2f, screen.y * 0.34f}, {screen.x * 0.8f, screen.y * 0.34f + 14.0f * u}};
            paint.shape(ui::Shape::RoundRect, bar, Color{0.25f, 0.27f, 0.32f, 1.0f}, 7.0f * u);
            // The same bar again in green, with the played share as its last argument: 2 seconds
            // of 5 gives 0.4. The clamp holds it at 1 while a finished video waits to be closed.
            paint.shape(ui::Shape::RoundRect, bar, Color{0.3f, 0.8f, 0.45f, 1.0f}, 7.0f * u,
                        std::clamp(overlay_.elapsed / length, 0.0f, 1.0f));
        }
        // click asks the same function, so the buttons drawn are the ones that respond.
        const OverlayButtons b = overlay_buttons(screen);
        if (b.close.size().x > 0.0f) {
            paint.shape(ui::Shape::Circle, b.close, Color{0.9f, 0.9f, 0.92f, 1.0f});
            if (bold) paint.text(*bold, "X", b.close, 34.0f * u, 1, ink);
        }
        if (b.skip.size().x > 0.0f) {
            paint.shape(ui::Shape::RoundRect, b.skip, Color{0.9f, 0.9f, 0.92f, 1.0f}, 10.0f * u);
            if (bold) paint.text(*bold, "Skip", b.skip, 30.0f * u, 1, ink);
        }
    }
    paint.end();
}

}  // namespace engine::ads
