// What the player sees when a level starts: its bay, whatever way the car faces. Levels whose
// bay lies behind the car or round a corner open with a shot over the bay (BayFlyover); the
// others show it ahead through the car's own camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "game/game_state/pack.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

struct PackLevels {
    game::Pack pack;
    const char* scene;
    const char* folder;  // content/templates/levels/FOLDER/N.json
};

void PrintTo(const PackLevels& p, std::ostream* os) {
    *os << p.scene;
}

// clang-format off
constexpr PackLevels kPacks[] = {
    {game::Pack::Baslangic, "Baslangic", "Baslangic"},
    {game::Pack::Two, "2", "2"},
    {game::Pack::Three, "3", "3"},
    {game::Pack::Four, "4", "4"},
    {game::Pack::Five, "5", "5"},
    {game::Pack::Zaman, "Day_ZamanaKarsi", "Zaman"},
    {game::Pack::Z, "z", "z"},
    {game::Pack::None, "Day_Car", "Day_Car"},
};
// clang-format on

int level_count(const PackLevels& p) {
    const std::filesystem::path dir = std::filesystem::path(e2e::content_dir()) / "templates" / "levels" / p.folder;
    int n = 0;
    while (std::filesystem::exists(dir / (std::to_string(n) + ".json"))) ++n;
    return n;
}

// The camera drawn last over the screen this frame: the one the player sees.
const engine::Camera* seen_camera(const engine::Engine& eng) {
    std::vector<engine::Camera*> cams;
    eng.find_all(cams);
    const engine::Camera* top = nullptr;
    for (const engine::Camera* c : cams) {
        if (!c->enabled() || c->target_texture()) continue;
        if (!top || c->depth >= top->depth) top = c;
    }
    return top;
}

class FirstFrame : public ::testing::TestWithParam<PackLevels> {};

TEST_P(FirstFrame, ShowsTheBay) {
    const PackLevels& p = GetParam();
    for (int level = 0; level < level_count(p); ++level) {
        SCOPED_TRACE(std::string(p.scene) + " level " + std::to_string(level + 1));
        const auto path = e2e::temp_prefs(std::string("first_frame_") + p.scene + "_" + std::to_string(level));
        {
            engine::PrefStore store(path);
            store.set_int(std::string(game::pack_info(p.pack).selection_key), level);
        }
        GameRun run(path);
        run.input.quit_at_end = false;
        ASSERT_TRUE(run.start(p.scene));
        run.run(2);
        const engine::SceneObject* bay = run.engine->find("Level" + std::to_string(level) + "/Bay");
        ASSERT_NE(bay, nullptr);
        const engine::Camera* cam = seen_camera(*run.engine);
        ASSERT_NE(cam, nullptr);
        // The bay's middle in the picture, clear of the screen's edges where the top bar and
        // the driving controls sit, and in front of the camera.
        const glm::vec3 at = cam->world_to_screen_point(bay->transform().position());
        const glm::vec2 size(cam->target_size());
        EXPECT_GT(at.z, 0.0f) << "behind the camera '" << cam->object().name() << "'";
        EXPECT_GT(at.x, 0.1f * size.x);
        EXPECT_LT(at.x, 0.9f * size.x);
        EXPECT_GT(at.y, 0.15f * size.y);
        EXPECT_LT(at.y, 0.9f * size.y);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPack, FirstFrame, ::testing::ValuesIn(kPacks),
                         [](const ::testing::TestParamInfo<PackLevels>& i) {
                             const std::string_view suffix = game::pack_info(i.param.pack).suffix;
                             return "Pack" + std::string(suffix.empty() ? "None" : suffix);
                         });

}  // namespace
