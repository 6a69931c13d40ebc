/*
 * Builds small scenes in a headless engine, runs frames and checks where wall-avoiding cameras
 * come to rest. The dolly and mouse-look tests share one table of walls and read the arm as the
 * camera's local distance behind its pivot. The orbit test instead computes the unobstructed
 * position itself and stands a slanted wall across that line. Walls are physics colliders, so
 * frames must run after one is created before a camera can react to it.
 */
#include "game/camera/collision_cameras.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/game_types.h"

namespace {

using engine::SceneObject;

// A pivot 1 m up, its camera 4 m behind it (-Z), and optionally a wall across the arm whose
// near face is `wall` metres behind the pivot.
struct ArmRig {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    SceneObject* pivot = nullptr;
    SceneObject* cam = nullptr;

    // Game types are registered before any component is added. The camera is a child of the pivot,
    // so its local (0, 0, -4) is world (0, 1, -4), and a wall centred at height 1 crosses the arm
    // squarely.
    ArmRig() {
        game::register_game_types();
        eng.add_module(&world);
        pivot = eng.create_object("Pivot");
        pivot->transform().set_position({0, 1, 0});
        cam = eng.create_object("Camera", pivot);
        cam->transform().set_local_position({0, 0, -4});
    }
    // The box is 0.2 thick and its centre lies 0.1 beyond the asked distance, which puts the near
    // face exactly at `distance`. For 2.0 the centre is at z = -2.1 and the box spans -2.2 to
    // -2.0.
    void add_wall(float distance) {
        SceneObject* w = eng.create_object("Wall");
        w->transform().set_position({0, 1, -distance - 0.1f});
        w->add_component<engine::BoxCollider>()->size = {10, 10, 0.2f};
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) eng.run_frame();
    }
    // The camera sits on the pivot's negative Z side, so the sign is flipped to give a positive
    // length: local z = -4 reads as an arm of 4.
    float arm() const { return -cam->transform().local_position().z; }
};

// Expected arm lengths for one wall distance; an empty `wall` means nothing is built and both arms
// reach their full 4 m. The dolly numbers fit 0.9 times the distance, raised to at least 1, then
// held 0.1 short of the wall. A wall at 2.0 gives 1.8, while one at 0.5 gives 0.4 because the gap
// to the wall wins over the minimum arm.
struct WallCase {
    std::optional<float> wall;
    float dolly_arm;  // dis_ray 0.9, arm 1..4
    float rig_arm;    // the mouse-look rig keeps 0.1 m off the wall
};
// Walls nearer than the shortest arm, inside the arm, just short of its end, and beyond it.
const WallCase kWalls[] = {
    {0.5f, 0.4f, 0.4f}, {1.0f, 0.9f, 0.9f},  {2.0f, 1.8f, 1.9f},
    {3.0f, 2.7f, 2.9f}, {3.9f, 3.51f, 3.8f}, {std::nullopt, 4.0f, 4.0f},
};

// Each case gets a fresh rig, so no wall carries over to the next one. The 200 frames let the arm
// settle before it is compared to within a millimetre.
TEST(CollisionCameras, TheDollyArmEndsInFrontOfEveryWall) {
    for (const WallCase& c : kWalls) {
        ArmRig rig;
        auto* dolly = rig.cam->add_component<game::CameraCollision_1>();
        dolly->dis_ray = 0.9f;
        if (c.wall) rig.add_wall(*c.wall);
        rig.run(200);
        const std::string label = c.wall ? "wall at " + std::to_string(*c.wall) : "no wall";
        EXPECT_NEAR(rig.arm(), c.dolly_arm, 1e-3f) << label;
        if (c.wall) {
            EXPECT_LT(rig.arm(), *c.wall) << label;
        }
    }
}

// The arm first settles at its full length without a wall, so the short arm at the end can only
// come from the wall added midway. Two frames leave no time for a slow glide inwards.
TEST(CollisionCameras, TheDollyPullsInAtOnceWhenAWallComesBetween) {
    ArmRig rig;
    rig.cam->add_component<game::CameraCollision_1>()->dis_ray = 0.9f;
    rig.run(100);
    ASSERT_NEAR(rig.arm(), 4.0f, 1e-3f);
    rig.add_wall(2.0f);
    rig.run(2);  // the wall joins the world at the next physics step
    EXPECT_LT(rig.arm(), 2.0f);
}

TEST(CollisionCameras, TheMouseLookRigKeepsItsCameraOnThisSideOfEveryWall) {
    for (const WallCase& c : kWalls) {
        ArmRig rig;
        // Unlike the dolly, this component sits on the pivot and is handed the camera as its
        // target.
        rig.pivot->add_component<game::ccam>()->target = engine::ObjectRef(rig.cam);
        if (c.wall) rig.add_wall(*c.wall);
        rig.run(10);
        const std::string label = c.wall ? "wall at " + std::to_string(*c.wall) : "no wall";
        EXPECT_NEAR(rig.arm(), c.rig_arm, 1e-3f) << label;
        // Steady: once pulled in it does not spring back out behind the wall.
        rig.eng.run_frame();
        EXPECT_NEAR(rig.arm(), c.rig_arm, 1e-3f) << label << ", next frame";
    }
}

TEST(CollisionCameras, TheOrbitCameraStandsOffAWallAtItsOwnHeight) {
    for (const std::optional<float> fraction : {std::optional<float>(0.25f), std::optional<float>(0.5f),
                                                std::optional<float>(0.8f), std::optional<float>()}) {
        ArmRig rig;  // only its world and engine: the orbit camera follows a target at the origin
        SceneObject* target = rig.eng.create_object("Target");
        SceneObject* cam = rig.eng.create_object("OrbitCam");
        auto* orbit = cam->add_component<game::cca>();
        orbit->target = engine::ObjectRef(target);
        rig.eng.run_frame();  // start: the yaw is taken from the target
        const glm::vec3 follow(0, 2, 0);
        // Rotating (1, 1, 1) keeps its length of √3, so the unobstructed arm is √3 times
        // DistanceAway long. rotateAround has to be read after the first frame, because that is
        // when it is set.
        const glm::vec3 d = engine::euler_to_quat({orbit->cameraHeight, orbit->rotateAround, 0}) * glm::vec3(1);
        const glm::vec3 mask = follow + glm::vec3(0, orbit->DistanceUp, 0) - d * orbit->DistanceAway;
        glm::vec3 across = mask - follow;
        // Dropping the height makes the wall's normal horizontal, so the wall stands upright and
        // the camera can back off from it without changing height.
        across.y = 0;
        const glm::vec3 n = -glm::normalize(across);  // the wall faces the follow point
        glm::vec3 face{0.0f};
        if (fraction) {
            face = follow + across * *fraction;
            SceneObject* w = rig.eng.create_object("Wall");
            // `face` is a point on the near surface. The centre goes half the 0.2 thickness behind
            // it, and the rotation turns the box's thin Z side towards the follow point.
            w->transform().set_position(face - n * 0.1f);
            w->transform().set_rotation(engine::look_rotation(n));
            w->add_component<engine::BoxCollider>()->size = {20, 20, 0.2f};
        }
        rig.run(300);
        const glm::vec3 at = cam->transform().position();
        const std::string label = fraction ? "wall at " + std::to_string(*fraction) + " of the arm" : "no wall";
        EXPECT_NEAR(at.y, mask.y, 1e-3f) << label;
        if (fraction) {
            // Projecting on the normal gives the signed distance from the surface, positive on the
            // follow point's side. A camera that went through the wall would give a negative
            // value.
            EXPECT_NEAR(glm::dot(at - face, n), 0.5f, 1e-2f) << label << ": half a unit off the surface";
        } else {
            EXPECT_NEAR(glm::distance(at, mask), 0.0f, 1e-2f) << label;
        }
    }
}

TEST(CollisionCameras, TheOrbitCameraArmGrowsByTheAxisEveryFrameUpToItsLimit) {
    ArmRig rig;
    engine::ScriptedInput in;
    rig.eng.add_module(&in);
    in.set_axis("Vertical", 0.3f);
    SceneObject* target = rig.eng.create_object("Target");
    auto* orbit = rig.eng.create_object("OrbitCam")->add_component<game::cca>();
    orbit->target = engine::ObjectRef(target);
    orbit->DistanceAway = 1.0f;
    // Starting from 1.0, each frame adds the full axis value of 0.3. The fourth would reach 2.2
    // and is held at 2.0.
    const float expected[] = {1.3f, 1.6f, 1.9f, 2.0f, 2.0f};  // not scaled by frame time
    for (float e : expected) {
        rig.eng.run_frame();
        EXPECT_NEAR(orbit->DistanceAway, e, 1e-5f);
    }
}

TEST(CollisionCameras, TheRisingCameraSinksBackToItsHeightWhenFree) {
    ArmRig rig;
    SceneObject* look = rig.eng.create_object("Car");
    SceneObject* cam = rig.eng.create_object("RisingCam");
    // Starts well above the expected resting height of 4.5, with no wall in the scene, so the drop
    // comes from the camera's own settling.
    cam->transform().set_position({0, 7, -3});
    cam->add_component<game::CamMovement>()->Parent = engine::ObjectRef(look);
    rig.run(100);
    EXPECT_NEAR(cam->transform().position().y, 4.5f, 0.1f);
    EXPECT_GT(cam->transform().position().z, -3.0f) << "sinks forward as it comes down";
}

}  // namespace
