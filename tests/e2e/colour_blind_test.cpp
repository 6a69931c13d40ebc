// The colour-blind-safe option as a player sees it: the bay's three states (driving past,
// over the bay but not yet in, parked) told apart on the screen with the colour taken away,
// by the icon's brightness and by the tick and the cross drawn over it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_module.h"
#include "game/game_state/player_options.h"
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

}  // namespace
