// The colour-blind-safe option as a player sees it: the bay's three states (driving past,
// over the bay but not yet in, parked) told apart on the screen with the colour taken away,
// by the icon's brightness and by the tick and the cross drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_module.h"
#include "game/game_state/player_options.h"
#include "game/traffic/road_network/junction.h"
#include "game/traffic/waypoint/intersection.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

struct State {
    const char* name;
    bool place;  // false: the car stays where the level starts it
    float dz, yaw;
    bool tick, cross;
};

// The bay icon of the top bar in grey (0.299 R + 0.587 G + 0.114 B), row by row.
std::vector<float> grey_icon(GameRun& run) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(run.renderer->read_pixels(rgba, w, h));
    const engine::ui::Layout& layout = run.engine->ui()->layout();
    const int node = layout.find(run.engine->find("HUD/TopBar/BayIcon"));
    EXPECT_GE(node, 0);
    std::vector<float> grey;
    if (node < 0 || rgba.empty()) return grey;
    const engine::ui::Rect r = layout.nodes()[static_cast<size_t>(node)].rect;
    for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max.y) - 1; ++y) {
        for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max.x) - 1; ++x) {
            const size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            grey.push_back(0.299f * rgba[i] + 0.587f * rgba[i + 1] + 0.114f * rgba[i + 2]);
        }
    }
    return grey;
}

float mean_difference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0f;
    float sum = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / static_cast<float>(a.size());
}

TEST(ColourBlindEndToEnd, TheBaysStatesAreToldApartInGrey) {
    const auto path = e2e::temp_prefs("colour_blind");
    e2e::first_start(path);
    const State states[] = {
        {"driving", false, 0.0f, 0.0f, false, false},
        {"over the bay, crooked", true, 0.0f, 20.0f, false, true},
        {"parked", true, 0.0f, 0.0f, true, false},
    };
    std::vector<std::vector<float>> seen;
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        GameRun run(path, /*render=*/true);
        if (!run.window) GTEST_SKIP() << "no offscreen GL context here";
        run.prefs.set_int(game::options::kColourBlind, 1);
        run.input.quit_at_end = false;
        engine::log::Capture quiet;
        quiet.silence(true);
        ASSERT_TRUE(run.start("Baslangic"));
        run.run(3);
        if (s.place) {
            engine::SceneObject* car = run.engine->find_with_tag("Player");
            engine::SceneObject* bay = run.engine->find("Level0/Bay");
            ASSERT_TRUE(car && bay);
            const glm::quat rot = bay->transform().rotation();
            const glm::vec3 at = bay->transform().position() + rot * glm::vec3(0.0f, 0.0f, s.dz);
            car->transform().set_position_and_rotation({at.x, 0.56f, at.z},
                                                       rot * engine::euler_to_quat(glm::vec3(0.0f, s.yaw, 0.0f)));
            if (auto* body = car->get_component<engine::Rigidbody>()) body->set_velocity(glm::vec3(0.0f));
        }
        run.run(60);
        EXPECT_EQ(run.engine->find("HUD/TopBar/BayIcon/Tick")->active_self(), s.tick);
        EXPECT_EQ(run.engine->find("HUD/TopBar/BayIcon/Cross")->active_self(), s.cross);
        EXPECT_EQ(run.engine->find("HUD/TopBar/BayIcon/Letter")->active_self(), !s.tick && !s.cross)
            << "a mark is drawn over the icon's letter";
        seen.push_back(grey_icon(run));
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        for (size_t j = i + 1; j < seen.size(); ++j) {
            EXPECT_GT(mean_difference(seen[i], seen[j]), 25.0f)
                << states[i].name << " and " << states[j].name << " look alike in grey";
        }
    }
}

// A lamp as a colour-blind player sees it, head-on from three times its size: the middle of
// the picture (inside the glowing disc) in grey, each pixel dark (a mark) or not.
std::vector<bool> lamp_marks_seen(GameRun& run, engine::SceneObject& lamp, glm::vec3 facing, const std::string& png) {
    const glm::vec3 at = lamp.transform().position();
    engine::SceneObject* eye = run.engine->find("LampCamera");
    if (!eye) {
        eye = run.engine->create_object("LampCamera");
        auto* cam = eye->add_component<engine::Camera>();
        cam->fieldOfView = 30.0f;
        cam->nearClipPlane = 0.02f;
        cam->depth = 100.0f;
    }
    eye->transform().set_position(at + facing * 3.0f * lamp.transform().lossy_scale().x);
    eye->transform().set_rotation(glm::quatLookAtLH(-facing, glm::vec3(0, 1, 0)));
    run.run(2);
    if (!png.empty()) run.renderer->request_screenshot(run.engine->time().frame_count + 1, png);
    run.run(1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(run.renderer->read_pixels(rgba, w, h));
    std::vector<bool> dark;
    const int half = std::min(w, h) / 8;
    for (int y = h / 2 - half; y < h / 2 + half; ++y) {
        for (int x = w / 2 - half; x < w / 2 + half; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            dark.push_back(0.299f * rgba[i] + 0.587f * rgba[i + 1] + 0.114f * rgba[i + 2] < 60.0f);
        }
    }
    return dark;
}

float share(const std::vector<bool>& pixels) {
    return pixels.empty()
               ? 0.0f
               : static_cast<float>(std::count(pixels.begin(), pixels.end(), true)) / static_cast<float>(pixels.size());
}

float shape_difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0f;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
    return static_cast<float>(differ) / static_cast<float>(a.size());
}

// Stop ([0]) and go ([1]) as dark marks: with the option each shows a mark and the two marks
// differ in shape. (Without it there is nothing to see: the marks are never made.)
void expect_told_apart(const std::vector<bool> (&seen)[2], bool safe, const char* lamp) {
    if (!safe) return;
    for (const std::vector<bool>& s : seen) EXPECT_GT(share(s), 0.04f) << lamp << " shows no mark";
    EXPECT_GT(shape_difference(seen[0], seen[1]), 0.04f) << lamp << ": stop and go look alike in grey";
}

// The traffic lamps of both kinds of crossing: with the option on, the lamp that stops traffic
// and the one that lets it go carry marks of different shapes (a cross, a tick), so they are
// told apart in grey whatever the lamps' brightness; with it off they carry no marks.
TEST(ColourBlindEndToEnd, TrafficLampsStopAndGoDifferInShapeInGrey) {
    const auto path = e2e::temp_prefs("colour_blind_lamps");
    e2e::first_start(path);
    const char* shots = std::getenv("PARKADE_LAMP_PICTURES");
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "colour-blind-safe" : "usual colours");
        GameRun run(path, /*render=*/true);
        if (!run.window) GTEST_SKIP() << "no offscreen GL context here";
        run.prefs.set_int(game::options::kColourBlind, safe ? 1 : 0);
        run.input.quit_at_end = false;
        engine::log::Capture quiet;
        quiet.silence(true);

        // A waypoint crossing's lamp: its state follows the crossing's red group.
        ASSERT_TRUE(run.start("City"));
        run.run(2);
        std::vector<engine::Camera*> cameras;
        run.engine->find_all(cameras);
        for (engine::Camera* c : cameras) c->set_enabled(false);
        auto* lamp = run.engine->find_first<TrafficSimulation::RedLightStatus>();
        ASSERT_TRUE(lamp && lamp->intersection.get() && lamp->pointLight.get());
        EXPECT_EQ(lamp->marks().built(), safe);
        engine::SceneObject& glow = lamp->pointLight.get()->object();
        const glm::vec3 front = glow.transform().rotation() * glm::vec3(0, 0, 1);
        std::vector<bool> seen[2];
        for (const bool go : {false, true}) {
            const int red = lamp->intersection.get()->currentRedLightsGroup;
            lamp->lightGroupId = go ? (red == 1 ? 2 : 1) : red;
            const std::string png =
                shots ? std::string(shots) + "/waypoint-" + (safe ? "safe-" : "usual-") + (go ? "go" : "stop") + ".png"
                      : "";
            seen[go] = lamp_marks_seen(run, glow, front, png);
            if (safe) {
                EXPECT_EQ(lamp->marks().tick()->active_self(), go);
                EXPECT_EQ(lamp->marks().cross()->active_self(), !go);
            }
        }
        expect_told_apart(seen, safe, "the waypoint lamp");

        // A road-network junction's lamp, seen from the side as well as head-on.
        ASSERT_TRUE(run.start("RoadNetwork"));
        run.run(2);
        cameras.clear();
        run.engine->find_all(cameras);
        for (engine::Camera* c : cameras) c->set_enabled(false);
        auto* light = run.engine->find_first<Quenlor::Traffic::TrafficLight>();
        ASSERT_TRUE(light && light->Renderer.get());
        engine::SceneObject& bulb = light->Renderer.get()->object();
        const glm::vec3 side = bulb.transform().rotation() * glm::vec3(1, 0, 0);
        std::vector<bool> side_seen[2];
        for (const bool go : {false, true}) {
            light->SetLight(go);
            const std::string png =
                shots ? std::string(shots) + "/junction-" + (safe ? "safe-" : "usual-") + (go ? "go" : "stop") + ".png"
                      : "";
            side_seen[go] = lamp_marks_seen(run, bulb, side, png);
        }
        EXPECT_EQ(light->marks().built(), safe);
        expect_told_apart(side_seen, safe, "the junction lamp, from the side");
    }
}

}  // namespace
