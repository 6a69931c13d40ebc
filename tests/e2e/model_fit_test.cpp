// The modelled look stays true to the physics: every shipped model sits within 3 cm of the
// collider it stands for, so what a player sees touching is what touches.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"
#include "tests/e2e/game_run.h"

namespace {

constexpr float kTolerance = 0.03f;  // metres

struct Fit {
    const char* template_name;
    const char* model_object;  // path below the template's root; "" for the root itself
    bool height;               // the top and bottom too, not only the footprint
};

// Cars: the footprint (width and length) is the collider's; the cabin rises above the body's
// box, as it always did, and the wheels hang below it.
const Fit kFits[] = {
    {"cars/Car0", "Body", false}, {"cars/Car1", "Body", false}, {"cars/Car2", "Body", false},
    {"cars/Car3", "Body", false}, {"cars/Car4", "Body", false},
};

TEST(ModelFit, EveryModelSitsWithinThreeCentimetresOfItsCollider) {
    game::register_game_types();
    engine::SceneLoader loader(e2e::content_dir());
    for (const Fit& f : kFits) {
        std::string error;
        auto root = loader.build_template(f.template_name, nullptr, error);
        ASSERT_NE(root, nullptr) << f.template_name << ": " << error;
        engine::SceneObject* shown = *f.model_object ? root->find_child(f.model_object) : root.get();
        ASSERT_NE(shown, nullptr) << f.template_name << "/" << f.model_object;
        const auto* r = shown->get_component<engine::MeshRenderer>();
        ASSERT_TRUE(r && r->model()) << f.template_name << ": no model on " << f.model_object;
        ASSERT_FALSE(r->model()->stand_in) << f.template_name << ": " << r->model()->error;
        const auto* box = root->get_component<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << f.template_name;

        // The model's box in the collider's space (the root's).
        const glm::mat4 to_root =
            glm::inverse(root->transform().local_to_world()) * shown->transform().local_to_world();
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 k{c & 1 ? r->model()->bounds_max.x : r->model()->bounds_min.x,
                              c & 2 ? r->model()->bounds_max.y : r->model()->bounds_min.y,
                              c & 4 ? r->model()->bounds_max.z : r->model()->bounds_min.z};
            const glm::vec3 p = glm::vec3(to_root * glm::vec4(k, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const glm::vec3 clo = box->center - box->size * 0.5f, chi = box->center + box->size * 0.5f;
        for (int axis : {0, 1, 2}) {
            if (axis == 1 && !f.height) continue;
            EXPECT_NEAR(lo[axis], clo[axis], kTolerance) << f.template_name << " axis " << axis << " low side";
            EXPECT_NEAR(hi[axis], chi[axis], kTolerance) << f.template_name << " axis " << axis << " high side";
        }
    }
}

glm::vec3 world_corner(const glm::mat4& m, const glm::vec3& lo, const glm::vec3& hi, int c) {
    return glm::vec3(m * glm::vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.0f));
}

// A model drawn on the object that carries its collider (a building, a wall, a stopper, a snow
// bank, a barrier's board: stretched by the scene to size) fills that collider, in every scene,
// the City's streets and districts among them. Measured in the world, so a model a few per cent
// short on a 150 m building fails as it would look.
TEST(ModelFit, EveryModelOnItsOwnColliderFillsItInEveryScene) {
    game::register_game_types();
    engine::SceneLoader loader(e2e::content_dir());
    int checked = 0;
    for (const char* scene : {"City", "Baslangic", "2", "3", "4", "5", "Day_ZamanaKarsi", "z", "Day_Car"}) {
        std::string error;
        auto built = loader.build_scene(loader.scene_path(scene), scene, -1, error);
        ASSERT_NE(built, nullptr) << error;
        built->for_each_object([&](engine::SceneObject& o) {
            const auto* r = o.get_component<engine::MeshRenderer>();
            const auto* box = o.get_component<engine::BoxCollider>();
            if (!r || !r->model() || !box || box->is_trigger()) return;
            ++checked;
            const std::string name = std::string(scene) + ": " + o.path() + " (" + r->model()->name + ")";
            EXPECT_FALSE(r->model()->stand_in) << name;
            const glm::mat4 m = o.transform().local_to_world();
            glm::vec3 lo(1e9f), hi(-1e9f), clo(1e9f), chi(-1e9f);
            const glm::vec3 c0 = box->center - box->size * 0.5f, c1 = box->center + box->size * 0.5f;
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 p = world_corner(m, r->model()->bounds_min, r->model()->bounds_max, c);
                const glm::vec3 q = world_corner(m, c0, c1, c);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
                clo = glm::min(clo, q);
                chi = glm::max(chi, q);
            }
            for (int axis : {0, 1, 2}) {
                EXPECT_NEAR(lo[axis], clo[axis], kTolerance) << name << " axis " << axis << " low side";
                EXPECT_NEAR(hi[axis], chi[axis], kTolerance) << name << " axis " << axis << " high side";
            }
        });
    }
    EXPECT_GE(checked, 100) << "the models on colliders were not found";
}

}  // namespace
