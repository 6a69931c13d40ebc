// An engine with the simulated ad networks and a private store, for the ad components.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/kit/ads/simulated_ads.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"

namespace ads_test {

inline constexpr float kFrame = 0.02f;

// Whole-second delays that the waits in the tests straddle: at 0.02 s a frame a load takes 50
// frames and a full video 250, so 0.5 s is clearly too early for a load and 1.2 s clearly late
// enough.
inline engine::ads::AdSettings quick_settings() {
    engine::ads::AdSettings s;
    s.load_delay = 1.0f;
    s.video_seconds = 5.0f;
    s.skip_after = 2.0f;
    return s;
}

struct AdsWorld {
    AdsWorld() {
        game::register_game_types();
        eng.set_prefs(&prefs);
        eng.add_module(&ads);
    }
    void run_seconds(float s) {
        // Rounded because 0.1f / 0.02f need not come out as exactly 5; cutting the fraction off
        // could lose a frame from a wait.
        const long frames = std::lround(s / kFrame);
        for (long i = 0; i < frames; ++i) eng.run_frame();
    }
    engine::Button* make_button(const std::string& name, const std::string& label = "Watch") {
        engine::SceneObject* o = eng.create_object(name);
        auto* b = o->add_component<engine::Button>();
        eng.create_object("Label", o)->add_component<engine::Text>()->text = label;
        return b;
    }
    engine::SceneObject* make_hidden(const std::string& name) {
        engine::SceneObject* o = eng.create_object(name);
        o->set_active(false);
        return o;
    }
    int32_t coins() const { return prefs.get_int("Coins"); }
    int32_t gercek() const { return prefs.get_int("Gercek"); }

    // The constructor hands the engine the addresses of the store and the ads module, so both
    // stand before it here and are destroyed after it.
    engine::PrefStore prefs{":memory:"};
    engine::ads::SimulatedAds ads{quick_settings()};
    engine::Engine eng{engine::EngineOptions{.fixed_dt = kFrame}};
};

}  // namespace ads_test
