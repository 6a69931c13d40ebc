/*
 * Checks how materials store and look up properties by name, and how render components are built
 * from scene JSON. The material tests work on a Material directly. The scene tests write a small
 * scene into a temporary content folder, load it through the engine's scene manager, then inspect
 * the components or the logged error. Object destruction is followed by one engine frame before a
 * weak reference is expected to be empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/material_ref.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/scene/scene_manager.h"

namespace {

using engine::Color;
using engine::Material;

TEST(Material, NamedPropertiesReadBackAndMissingOnesReadAsZero) {
    Material m;
    // The same expression 100 / 255.0f is used in the expectation below, so the exact comparison
    // cannot fail on rounding.
    m.set_color("_EmissionColor", Color{100 / 255.0f, 0, 0, 0});
    m.set_color("_Color", Color{0, 1, 0, 1});
    m.set_color("_RimColor", Color{0.5f, 0.5f, 0.5f, 1});
    m.set_float("_Intensity", 0.1f);
    m.set_float("_Glossiness", 0.7f);
    EXPECT_EQ(m.emission, (Color{100 / 255.0f, 0, 0, 0}));  // what the shader reads
    EXPECT_EQ(m.color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(m.intensity, 0.1f);
    EXPECT_EQ(m.get_color("_RimColor"), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(m.get_float("_Glossiness"), 0.7f);
    EXPECT_EQ(m.get_color("_Missing"), Color::clear());
    EXPECT_FLOAT_EQ(m.get_float("_Missing"), 0.0f);
    EXPECT_TRUE(m.has_property("_RimColor"));
    // This runs after both reads of "_Missing", so it also shows that reading an absent property
    // does not create it.
    EXPECT_FALSE(m.has_property("_Missing"));
    // Only a reflective material takes a reflection.
    EXPECT_FALSE(m.has_property("_ReflectionTex"));
}

// The material must not keep the texture alive or hold a dangling pointer: the lookup has to turn
// null by itself, with no call on the material.
TEST(Material, AReflectionTextureIsAWeakReference) {
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    auto* holder = eng.create_object("Tex");
    auto* tex = holder->add_component<engine::RenderTexture>();
    Material m;
    m.set_texture("_ReflectionTex", tex);
    EXPECT_TRUE(m.has_property("_ReflectionTex"));
    EXPECT_EQ(m.get_texture("_ReflectionTex"), tex);
    holder->destroy();
    // The texture is looked up again only after a full frame has followed destroy(); the test
    // makes no claim about the moment in between.
    eng.run_frame();
    EXPECT_EQ(m.get_texture("_ReflectionTex"), nullptr);
}

// Gives each test a content folder with a one-entry build list. Tests pass only the objects array,
// and load() wraps it into the scene file.
struct RenderSceneFile : ::testing::Test {
    void SetUp() override {
        engine::register_engine_types();
        // TempDir() ends with a path separator, so the name is appended directly. The process id
        // keeps test processes running at the same time out of each other's folder.
        dir = ::testing::TempDir() + "render_scene_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/build.json") << R"({"scenes": ["s"]})";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Overwrites the same scene file on each call, so a later call replaces the earlier scene. The
    // text is pasted in unchecked and must be a complete JSON array. The temporary stream closes
    // at the end of its statement, so the file is fully written before the loader opens it.
    bool load(const std::string& objects, engine::Engine& eng) {
        std::ofstream(dir + "/scenes/s.json") << R"({"objects": )" + objects + "}";
        if (!eng.scenes().load_build_list() || !eng.scenes().load_scene("s")) return false;
        // Loading leaves the scene pending; it has to be applied before tests can find its
        // objects.
        eng.apply_pending_scene();
        return true;
    }
    std::string dir;
};

TEST_F(RenderSceneFile, RenderComponentsLoadFromTheirSceneNames) {
    engine::Engine eng{engine::EngineOptions{.content_dir = dir, .fixed_dt = 0.02f}};
    ASSERT_TRUE(load(R"([
        {"name": "Bay", "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0, 0, 0],
            "emission": [1, 1, 1], "intensity": 0.5, "unlit": true}]},
        {"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "box",
            "materials": [{"color": [1, 0, 0]}, {"name": "Glass", "reflective": true}]}]},
        {"name": "Lamp", "components": [{"type": "Light", "lightType": 2, "spotAngle": 45, "range": 20}]},
        {"name": "Screen", "components": [{"type": "RenderTexture", "width": 64, "height": 32}]},
        {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 50, "cullingMask": ["Default", "UI"],
            "targetTexture": "Screen", "rect": [0, 0, 0.5, 1], "clearFlags": 1}]},
        {"name": "Paint", "components": [{"type": "Camera", "cullingMask": -1}]}
    ])",
                     eng));
    auto* bay = eng.find("Bay")->get_component<engine::MeshRenderer>();
    EXPECT_EQ(bay->mesh_kind(), engine::MeshKind::Plane);
    // The scene gives three numbers, [1, 1, 1], and the result must equal white in all four
    // channels, so the alpha left out has to be filled in.
    EXPECT_EQ(bay->material().get_color("_EmissionColor"), Color::white());
    EXPECT_FLOAT_EQ(bay->material().get_float("_Intensity"), 0.5f);
    EXPECT_TRUE(bay->material().unlit);
    auto* car = eng.find("Car")->get_component<engine::MeshRenderer>();
    // An assertion that stops the test, because the next line indexes the second material.
    ASSERT_EQ(car->materials().size(), 2u);
    // "reflective": true alone makes the property present; no texture has been assigned to it.
    EXPECT_TRUE(car->materials()[1].has_property("_ReflectionTex"));
    EXPECT_EQ(eng.find("Lamp")->get_component<engine::Light>()->type, engine::Light::kSpot);
    auto* cam = eng.find("Cam")->get_component<engine::Camera>();
    // Layer names become bits that are combined: "Default" is bit 0, joined here with the UI
    // layer's bit.
    EXPECT_EQ(cam->cullingMask, engine::layers::bit(0) | engine::layers::bit(engine::layers::kUI));
    EXPECT_EQ(cam->target_texture(), eng.find("Screen")->get_component<engine::RenderTexture>());
    // The size is that of the whole texture, 64 by 32, even though the camera's rect covers only
    // half its width.
    EXPECT_EQ(cam->target_size(), glm::ivec2(64, 32));
    // A mask of -1 stands for every layer and must arrive as all 32 bits set.
    EXPECT_EQ(eng.find("Paint")->get_component<engine::Camera>()->cullingMask, 0xFFFFFFFFu);
}

TEST_F(RenderSceneFile, BadRenderValuesFailTheLoadWithTheirPath) {
    struct Case {
        const char* objects;
        const char* expect;
    };
    // Each expected text is a part of the logged message; the first row also pins the JSON path in
    // front of it. The mask 8589934592 is 2^33, which does not fit in 32 bits.
    const Case cases[] = {
        {R"([{"components": [{"type": "MeshRenderer", "mesh": "teapot"}]}])",
         "/objects/0/components/0/mesh: unknown mesh 'teapot'"},
        {R"([{"components": [{"type": "MeshRenderer", "materials": []}]}])", "at least one material"},
        {R"([{"components": [{"type": "MeshRenderer", "material": {"shine": 1}}]}])", "unknown material key 'shine'"},
        {R"([{"components": [{"type": "MeshRenderer", "material": {"color": "red"}}]}])", "color: "},
        {R"([{"components": [{"type": "Light", "lightType": 3}]}])", "outside 0..2"},
        {R"([{"components": [{"type": "Camera", "clearFlags": -1}]}])", "outside 0..3"},
        {R"([{"components": [{"type": "Camera", "cullingMask": ["Nope"]}]}])", "unknown layer 'Nope'"},
        {R"([{"components": [{"type": "Camera", "cullingMask": 8589934592}]}])", "layer mask out of range"},
        {R"([{"components": [{"type": "RenderTexture", "width": 0}]}])", "outside 1..8192"},
        {R"([{"components": [{"type": "Camera", "targetTexture": "Nowhere"}]}])", "names no object"},
    };
    for (const Case& c : cases) {
        // A new engine and log capture for each row, so neither objects nor messages from an
        // earlier row can make this one pass.
        engine::Engine eng{engine::EngineOptions{.content_dir = dir, .fixed_dt = 0.02f}};
        engine::log::Capture capture;
        capture.silence(true);
        EXPECT_FALSE(load(c.objects, eng)) << c.objects;
        // On failure the last logged line is printed. The empty check is needed because back() on
        // an empty list is undefined.
        EXPECT_TRUE(capture.contains(c.expect)) << c.objects << "\n"
                                                << (capture.lines().empty() ? "" : capture.lines().back());
    }
}

TEST_F(RenderSceneFile, AMaterialReferenceNamesARenderersSlot) {
    engine::Engine eng{engine::EngineOptions{.content_dir = dir, .fixed_dt = 0.02f}};
    ASSERT_TRUE(load(
        R"([{"name": "Lamp", "components": [{"type": "MeshRenderer", "materials": [{}, {"name": "Glow"}]}]}])", eng));
    auto* lamp = eng.find("Lamp")->get_component<engine::MeshRenderer>();
    // Lets the codec be tested without the scene loader, by looking up object paths in the running
    // engine.
    struct Resolver : engine::RefResolver {
        engine::Engine* e;
        engine::SceneObject* resolve(std::string_view p) override { return e->find(p); }
    } resolver;
    // The pointer has no initial value, so it must be set before the first decode calls resolve().
    resolver.e = &eng;
    engine::MaterialRef ref;
    std::string err;
    ASSERT_TRUE(engine::FieldCodec<engine::MaterialRef>::decode(
        nlohmann::json::parse(R"({"object": "Lamp", "index": 1})"), ref, resolver, err));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->name, "Glow");
    // Comparing addresses shows that the reference leads to the renderer's own material, not to a
    // copy, so changes made through it reach what is drawn.
    EXPECT_EQ(ref.get(), &lamp->materials()[1]);
    // Indices count from zero: with two materials, 2 is the first one out of range.
    EXPECT_FALSE(engine::FieldCodec<engine::MaterialRef>::decode(
        nlohmann::json::parse(R"({"object": "Lamp", "index": 2})"), ref, resolver, err));
    EXPECT_NE(err.find("no material 2"), std::string::npos);
    lamp->object().destroy();
    eng.run_frame();
    EXPECT_FALSE(ref);
}

}  // namespace
