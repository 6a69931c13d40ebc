// The chase camera in the city: never inside or behind a building or another vehicle, and the
// high camera's view of the way ahead through a turn.
#include "game/camera/smooth_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

// A car and a following camera in a physics world, without ground. The tests place blocks or move
// the car, run frames and measure from the pivot, the point above the car that the camera looks
// past obstacles to reach.
class ChaseCamera : public ::testing::Test {
protected:
    void SetUp() override {
        game::register_game_types();
        eng.add_module(&world);
        car = eng.create_object("Car");
        car->set_tag("Player");
        car->set_layer(engine::layers::from_name("Player"));
        body = car->add_component<engine::Rigidbody>();
        // Nothing holds the car up, so with gravity it would fall and take the pivot with it.
        body->useGravity = false;
        car->add_component<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.2f};
        SceneObject* cam = eng.create_object("Chase");
        // This is already the resting place for the settings below: 7.5 m back, and 3.2 of height
        // plus 0.6 of offset gives 3.8. The tests so start close to the settled pose.
        cam->transform().set_position({0.0f, 3.8f, -7.5f});
        cam->add_component<engine::Camera>();
        follow = cam->add_component<game::SmoothFollow>();
        follow->distance = 7.5f;
        follow->height = 3.2f;
        follow->heightDamping = 3.0f;
        follow->offset = {0.0f, 0.6f, 0.0f};
    }
    void run_seconds(float s) {
        for (float t = 0.0f; t < s; t += 0.02f) eng.run_frame();
    }
    glm::vec3 camera() const { return follow->transform().position(); }
    // The 0.6 repeats the follow offset set in SetUp; change both together, or the distances and
    // lines of sight are measured from the wrong point.
    glm::vec3 pivot() const { return car->transform().position() + glm::vec3(0.0f, 0.6f, 0.0f); }
    // A static box (a van, a building) centred at `at`.
    SceneObject* block(const glm::vec3& at, const glm::vec3& size) {
        SceneObject* o = eng.create_object("Block");
        o->transform().set_position(at);
        o->add_component<engine::BoxCollider>()->size = size;
        return o;
    }
    // The comparison is strict, so a point exactly on a face counts as outside.
    static bool inside(const glm::vec3& p, const glm::vec3& at, const glm::vec3& size) {
        const glm::vec3 d = glm::abs(p - at);
        return d.x < size.x * 0.5f && d.y < size.y * 0.5f && d.z < size.z * 0.5f;
    }

    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    SceneObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    game::SmoothFollow* follow = nullptr;
};

TEST_F(ChaseCamera, PullsInFrontOfAVanOrABuildingAndEasesBackOutWhenTheWayClears) {
    struct Case {
        const char* what;
        glm::vec3 at, size;
    };
    const Case cases[] = {
        {"a van just behind the car", {0.0f, 1.2f, -5.0f}, {2.0f, 2.4f, 4.5f}},
        {"a building the camera would stand in", {0.0f, 6.0f, -16.0f}, {20.0f, 12.0f, 18.0f}},
        {"a van across the line, to the side", {1.0f, 1.2f, -3.6f}, {5.0f, 2.4f, 2.0f}},
    };
    // The line of sight starts at the car itself, so the car's layer is taken out of the mask;
    // every other layer can block the view.
    follow->avoidLayers = ~0u & ~engine::layers::bit(engine::layers::from_name("Player"));
    run_seconds(0.5f);
    // About 8.15 m for a settled camera, from sqrt(7.5² + 3.2²); each case is measured against it.
    const float free = glm::distance(camera(), pivot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* b = block(c.at, c.size);
        // The checks start with the first frame after the block appears, so the camera has to pull
        // in at once. Easing inwards would leave it inside or behind the block for some frames.
        for (int f = 0; f < 50; ++f) {
            eng.run_frame();
            ASSERT_FALSE(inside(camera(), c.at, c.size)) << "frame " << f;
            engine::RaycastHit hit;
            ASSERT_FALSE(world.linecast(pivot(), camera(), hit, follow->avoidLayers)) << "frame " << f;
        }
        // Shows that the block really forced the camera closer, by at least half a metre, and did
        // not merely miss the line.
        EXPECT_LT(glm::distance(camera(), pivot()), free - 0.5f);
        b->destroy();
        eng.run_frame();
        // Moving out again may be gradual, hence two seconds. The next case also relies on the
        // camera being back at the free distance.
        run_seconds(2.0f);
        EXPECT_NEAR(glm::distance(camera(), pivot()), free, 0.1f) << "back out once the way is clear";
    }
}

TEST_F(ChaseCamera, WithoutAvoidLayersItStandsWhereTheChaseRigPutsIt) {
    run_seconds(0.5f);
    const glm::vec3 free = camera();
    // The same van makes the camera pull in when avoidLayers is set; here the mask keeps its
    // default and the camera must not move.
    block({0.0f, 1.2f, -5.0f}, {2.0f, 2.4f, 4.5f});
    run_seconds(0.5f);
    EXPECT_NEAR(glm::distance(camera(), free), 0.0f, 1e-3f);
}

TEST_F(ChaseCamera, TheHighCameraKeepsTheWayAheadInViewThroughATurn) {
    // A car going round a 10 m circle at 30 km/h: the point 14 m ahead along its path must stay
    // inside the picture (the field of view is 60 degrees high). Without the lead, and with the
    // slower yaw it had, it drifts out at the top.
    struct Case {
        float look_ahead, rotation_damping;
        bool in_view;
    };
    // The second row is a control: if it stayed in view too, the turn would be too gentle to prove
    // anything about the first. It inherits the camera pose the first row ended with, which the
    // skipped frames let fade.
    const Case cases[] = {{1.0f, 5.0f, true}, {0.0f, 2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look_ahead);
        follow->distance = 9.0f;
        follow->height = 11.0f;
        follow->heightDamping = 4.0f;
        follow->offset = glm::vec3(0.0f);
        follow->lookAhead = c.look_ahead;
        follow->lookAheadMax = 8.0f;
        follow->rotationDamping = c.rotation_damping;
        // 30 km/h is 8.33 m/s, or about 0.95 degrees of the circle per frame. The 400 frames make
        // a little more than one full turn, and the first 100 that are skipped cover about 95
        // degrees.
        const float radius = 10.0f, speed = 30.0f / 3.6f;
        float worst = 0.0f;
        for (int f = 0; f < 400; ++f) {
            const float a = speed * 0.02f * static_cast<float>(f) / radius;
            // The circle starts at the origin heading +z, with its centre at (10, 0, 0). After a
            // quarter turn the car is at (10, 0, 10) and heads along +x.
            const glm::vec3 at(radius - radius * std::cos(a), 0.0f, radius * std::sin(a));
            const glm::vec3 heading(std::sin(a), 0.0f, std::cos(a));
            car->transform().set_position(at);
            car->transform().set_rotation(engine::euler_to_quat(glm::vec3(0.0f, glm::degrees(a), 0.0f)));
            // Placing the transform does not describe a speed, so the velocity is set to match the
            // path on each frame.
            body->set_velocity(heading * speed);
            eng.run_frame();
            if (f < 100) continue;  // settled into the turn
            // The point 8 m ahead along the circle.
            const float b = a + 14.0f / radius;
            // 14 m of arc on a 10 m radius is 1.4 rad, so the point lies about 80 degrees further
            // round than the car.
            const glm::vec3 ahead(radius - radius * std::cos(b), 0.0f, radius * std::sin(b));
            const glm::vec3 to = glm::normalize(ahead - camera());
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN, hence the clamp. The angle is taken from the view axis in any direction.
            const float off =
                glm::degrees(std::acos(glm::clamp(glm::dot(to, follow->transform().forward()), -1.0f, 1.0f)));
            worst = std::max(worst, off);
        }
        // Half the field of view, less a margin.
        if (c.in_view) {
            EXPECT_LT(worst, 27.0f);
        } else {
            EXPECT_GT(worst, 30.0f);
        }
    }
}

}  // namespace
