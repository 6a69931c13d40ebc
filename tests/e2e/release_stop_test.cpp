// Letting go of the throttle parks the car where the player left it: taps of W, forwards and in
// reverse, with every car of the garage, bare and fully upgraded, at 50 and at 14 frames a
// second. After the release the car must stand soon and close by: within 1.5 m and 1.5 s from
// up to 10 km/h, within 4 m from up to 20 km/h; a half-second tap moves it 1 to 4 m (the
// starting car no more than 3 m).
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/input/keys.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;
using engine::Key;

struct CarSetup {
    int car;
    int upgrades;  // engine, top speed and brakes all at this level
    float frame_seconds;
};

void PrintTo(const CarSetup& s, std::ostream* os) {
    *os << "car " << s.car << " upgrades " << s.upgrades << " at " << std::lround(1.0f / s.frame_seconds) << " fps";
}

constexpr float kTaps[] = {0.1f, 0.3f, 0.5f, 1.0f};
constexpr float kSettle = 1.0f;      // s standing still before the first tap
constexpr float kWatch = 3.0f;       // s watched after each release
constexpr float kRestSpeed = 0.05f;  // m/s: standing

struct Tap {
    float seconds;
    bool reverse;
    float release_kmh = 0.0f;  // speed when the key came up
    float rolled = 0.0f;       // m from the release to rest
    float total = 0.0f;        // m from the press to rest
    float to_rest = -1.0f;     // s from the release until it stood (-1: never)
};

// The frames of one run: each tap forwards, then R, the same tap in reverse, R again.
std::vector<engine::InputFrame> tap_frames(float dt, std::vector<Tap>& taps, std::vector<size_t>& presses,
                                           std::vector<size_t>& releases) {
    std::vector<engine::InputFrame> frames;
    auto add = [&](float seconds, Key key, bool press_once) {
        const int n = std::max(1, static_cast<int>(std::lround(seconds / dt)));
        for (int i = 0; i < n; ++i) {
            engine::InputFrame f;
            f.dt = dt;
            if (key != Key::None) {
                const auto k = static_cast<size_t>(key);
                if (!press_once || i == 0) f.keys.set(k);
                if (i == 0) f.keys_down.set(k);
                if (press_once && i == 0) f.keys_up.set(k);
            }
            frames.push_back(f);
        }
    };
    add(kSettle, Key::None, false);
    for (const float tap : kTaps) {
        for (const bool reverse : {false, true}) {
            taps.push_back({tap, reverse});
            presses.push_back(frames.size());
            add(tap, Key::W, false);
            releases.push_back(frames.size());
            add(kWatch, Key::None, false);
            add(dt, Key::R, true);
            add(0.2f, Key::None, false);
        }
    }
    return frames;
}

class ReleaseStops : public ::testing::TestWithParam<CarSetup> {};

TEST_P(ReleaseStops, EveryTapEndsStandingCloseToTheRelease) {
    const CarSetup s = GetParam();
    const auto path = e2e::temp_prefs("release_" + std::to_string(s.car) + "_" + std::to_string(s.upgrades) + "_" +
                                      std::to_string(std::lround(1.0f / s.frame_seconds)));
    ASSERT_NO_FATAL_FAILURE(e2e::first_start(path));
    {
        engine::PrefStore store(path);
        const std::string id = std::to_string(s.car);
        store.set_int("CarID", s.car);
        store.set_int("Car" + id, 3);
        for (const char* stem : {"Engine", "Speed", "Brake"}) store.set_int(stem + id, s.upgrades);
    }
    GameRun run(path, false, s.frame_seconds);
    std::vector<Tap> taps;
    std::vector<size_t> presses, releases;
    run.input.set_frames(tap_frames(s.frame_seconds, taps, presses, releases));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(1);  // the car is spawned in the first frame
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    auto* rb = car->get_component<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);

    // The replay's own frame count says which frame is next, whatever the scene start used.
    auto position = [&] { return car->transform().position(); };
    const int watch = static_cast<int>(std::lround(kWatch / s.frame_seconds));
    glm::vec3 pressed(0.0f), released(0.0f);
    int phase = 0;  // 0 waiting for the press, 1 key held, 2 watching after the release
    int watched = 0;
    for (size_t i = 0; i < taps.size() && !run.input.finished();) {
        Tap& t = taps[i];
        const size_t next = run.input.frames_played();
        if (phase == 0 && next == presses[i]) {
            pressed = position();
            phase = 1;
        }
        if (phase == 1 && next == releases[i]) {
            released = position();
            t.release_kmh = glm::length(rb->velocity()) * 3.6f;
            phase = 2;
            watched = 0;
        }
        run.run(1);
        if (phase != 2) continue;
        ++watched;
        if (glm::length(rb->velocity()) < kRestSpeed) {
            if (t.to_rest < 0.0f) t.to_rest = static_cast<float>(watched) * s.frame_seconds;
        } else {
            t.to_rest = -1.0f;  // standing means staying put
        }
        if (watched == watch) {
            t.rolled = glm::distance(position(), released);
            t.total = glm::distance(position(), pressed);
            phase = 0;
            ++i;
        }
    }

    for (const Tap& t : taps) {
        SCOPED_TRACE(std::to_string(t.seconds) + " s tap " + (t.reverse ? "in reverse" : "forwards") + " from " +
                     std::to_string(t.release_kmh) + " km/h: rolled " + std::to_string(t.rolled) + " m, stood after " +
                     std::to_string(t.to_rest) + " s, moved " + std::to_string(t.total) + " m");
        EXPECT_GE(t.to_rest, 0.0f) << "still moving " << kWatch << " s after the release";
        if (t.release_kmh <= 10.5f) {
            EXPECT_LE(t.rolled, 1.5f);
            EXPECT_LE(t.to_rest, 1.5f);
        } else if (t.release_kmh <= 20.5f) {
            EXPECT_LE(t.rolled, 4.0f);
        }
        if (t.seconds == 0.5f) {
            EXPECT_GE(t.total, 1.0f);
            EXPECT_LE(t.total, s.car == 0 && s.upgrades == 0 ? 3.0f : 4.0f);
        }
    }
}

std::vector<CarSetup> every_car() {
    std::vector<CarSetup> out;
    for (int car = 0; car < 5; ++car) {
        for (const int upgrades : {0, 10}) out.push_back({car, upgrades, 0.02f});
    }
    // A slow machine holds every key for long frames: the starting car and the strongest one.
    out.push_back({0, 0, 1.0f / 14.0f});
    out.push_back({4, 10, 1.0f / 14.0f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cars, ReleaseStops, ::testing::ValuesIn(every_car()),
                         [](const ::testing::TestParamInfo<CarSetup>& i) {
                             return "Car" + std::to_string(i.param.car) + "_Upgrades" +
                                    std::to_string(i.param.upgrades) + "_Fps" +
                                    std::to_string(std::lround(1.0f / i.param.frame_seconds));
                         });

}  // namespace
