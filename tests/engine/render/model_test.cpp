#include "engine/render/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_tool.h"
#include "engine/scene/scene_loader.h"
#include "render_fixture.h"

namespace {

using nlohmann::json;
using Bytes = std::vector<unsigned char>;

void put_u32(Bytes& b, uint32_t v) {
    unsigned char p[4];
    std::memcpy(p, &v, 4);
    b.insert(b.end(), p, p + 4);
}

// A .glb from a JSON document and a binary chunk, as a writer lays it out.
Bytes glb(const json& doc, const Bytes& bin) {
    std::string js = doc.dump();
    while (js.size() % 4) js += ' ';
    Bytes body = bin;
    while (body.size() % 4) body.push_back(0);
    Bytes out = {'g', 'l', 'T', 'F'};
    put_u32(out, 2);
    put_u32(out, static_cast<uint32_t>(12 + 8 + js.size() + (body.empty() ? 0 : 8 + body.size())));
    put_u32(out, static_cast<uint32_t>(js.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), js.begin(), js.end());
    if (!body.empty()) {
        put_u32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

void put_floats(Bytes& b, std::initializer_list<float> fs) {
    for (float f : fs) {
        unsigned char p[4];
        std::memcpy(p, &f, 4);
        b.insert(b.end(), p, p + 4);
    }
}

// The fixture file: one triangle (x towards glTF's +X, which is the model's left) in a node
// moved 2 m up under a root moved 1 m forward, and a second node with the same mesh under
// another material: two materials, so two parts.
struct Fixture {
    json doc;
    Bytes bin;
    Fixture() {
        // Corners (0,0,0), (1,0,0), (0,1,0): counter-clockwise seen from +Z in glTF's space.
        put_floats(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        put_floats(bin, {0, 0, 1, 0, 0, 1, 0, 0, 1});
        const unsigned char idx[] = {0, 1, 2, 0};
        bin.insert(bin.end(), idx, idx + 4);
        doc = {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes",
             {{{"translation", {0, 0, 1}}, {"children", {1, 2}}},
              {{"translation", {0, 2, 0}}, {"mesh", 0}},
              {{"mesh", 1}}}},
            {"meshes",
             {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}, {"material", 0}}}}},
              {{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 2}, {"material", 1}}}}}}},
            {"materials",
             {{{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.2140, 0.0, 1.0, 1.0}}}}},
              {{"name", "Lamp"},
               {"emissiveFactor", {1.0, 0.5, 0.0}},
               {"extensions",
                {{"KHR_materials_emissive_strength", {{"emissiveStrength", 2.0}}},
                 {"KHR_materials_unlit", json::object()}}}}}},
            {"accessors",
             {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 2}, {"componentType", 5121}, {"count", 3}, {"type", "SCALAR"}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 3}}}},
            {"buffers", {{{"byteLength", 76}}}},
        };
    }
    Bytes bytes() const { return glb(doc, bin); }
};

TEST(ModelLoad, NodesAreFlattenedIntoOnePartPerMaterialInTheEnginesSpace) {
    engine::Model m;
    std::string error;
    ASSERT_TRUE(engine::load_model("fixture", Fixture().bytes(), m, error)) << error;
    ASSERT_EQ(m.parts.size(), 2u);
    const engine::MeshData& paint = *m.parts[0].mesh;
    ASSERT_EQ(paint.vertices.size(), 3u);
    // glTF's +X is the model's left, the engine's -X; both node offsets apply.
    EXPECT_EQ(paint.vertices[0].position, glm::vec3(0, 2, 1));
    bool found_mirrored = false;
    for (const auto& v : paint.vertices) found_mirrored |= v.position == glm::vec3(-1, 2, 1);
    EXPECT_TRUE(found_mirrored);
    // Still facing out (+Z) after the mirror: winding and normals agree.
    const auto& a = paint.vertices[paint.indices[0]].position;
    const auto& b = paint.vertices[paint.indices[1]].position;
    const auto& c = paint.vertices[paint.indices[2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).z, 0.0f);
    EXPECT_GT(paint.vertices[0].normal.z, 0.99f);
    // The part without normals gets the face's own, facing the same way.
    EXPECT_GT(m.parts[1].mesh->vertices[0].normal.z, 0.99f);
    // Linear 0.214 is sRGB 0.5; glow, its strength and unlit come through.
    EXPECT_NEAR(m.parts[0].material.color.r, 0.5f, 0.01f);
    EXPECT_EQ(m.parts[0].material.name, "Paint");
    EXPECT_FLOAT_EQ(m.parts[1].material.emission.g, 0.5f);
    EXPECT_FLOAT_EQ(m.parts[1].material.intensity, 2.0f);
    EXPECT_TRUE(m.parts[1].material.unlit);
    EXPECT_FALSE(m.parts[0].material.unlit);
    EXPECT_EQ(m.bounds_min, glm::vec3(-1, 0, 1));  // the second node sits 2 m lower
    EXPECT_EQ(m.bounds_max, glm::vec3(0, 3, 1));
    EXPECT_FALSE(m.stand_in);
}

// Every way a file can be unusable: one line saying why, and no model.
TEST(ModelLoad, BadFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        const char* reason;  // part of the error
    };
    auto edit = [](auto change) {
        return [change] {
            Fixture f;
            change(f);
            return f.bytes();
        };
    };
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }, "too short"},
        {"text", [] { return Bytes(40, 'x'); }, "no 'glTF' magic"},
        {"version 1",
         [] {
             Bytes b = Fixture().bytes();
             b[4] = 1;
             return b;
         },
         "version 1"},
        {"truncated",
         [] {
             Bytes b = Fixture().bytes();
             b.resize(b.size() - 10);
             return b;
         },
         "truncated"},
        {"chunk past the end",
         [] {
             Bytes b = Fixture().bytes();
             b[12] = 0xff;
             b[13] = 0xff;
             return b;
         },
         "runs past the end"},
        {"JSON that is not JSON",
         [] {
             Bytes b = glb(json::object(), {});
             std::memset(b.data() + 20, '{', 2);
             return b;
         },
         ""},
        {"index past the vertices", edit([](Fixture& f) { f.bin[72] = 7; }), "index 7 past the 3 vertices"},
        {"accessor past its view", edit([](Fixture& f) { f.doc["accessors"][0]["count"] = 9; }), "runs past"},
        {"view past its buffer", edit([](Fixture& f) { f.doc["bufferViews"][1]["byteLength"] = 400; }), ""},
        {"missing accessor", edit([](Fixture& f) { f.doc["meshes"][0]["primitives"][0]["indices"] = 12; }), ""},
        {"positions that are not floats", edit([](Fixture& f) { f.doc["accessors"][0]["componentType"] = 5123; }), ""},
        {"node cycle", edit([](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; }), ""},
        {"no triangles", edit([](Fixture& f) {
             f.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"mode", 0}}}}},
                                {{"primitives", json::array()}}};
         }),
         "no triangles"},
        {"an outside file", edit([](Fixture& f) {
             f.doc["buffers"] = {{{"byteLength", 76}, {"uri", "/etc/passwd"}}};
         }),
         ""},
        {"not a number", edit([](Fixture& f) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(f.bin.data(), &nan, 4);
         }),
         "not finite"},
    };
    for (const Case& c : cases) {
        engine::Model m;
        m.name = "untouched";
        std::string error;
        EXPECT_FALSE(engine::load_model("bad", c.make(), m, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(m.name, "untouched") << c.what;
    }
}

class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("parkade_models_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "models" / "props");
        std::filesystem::create_directories(dir / "scenes");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const Bytes& b) const {
        std::ofstream(dir / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void write(const std::string& rel, const std::string& s) const { std::ofstream(dir / rel) << s; }
    std::filesystem::path dir;
};

// A file that cannot be used never stops the game: the renderer gets a magenta stand-in, the
// log one warning however often it is asked for, and `content check` names the model.
TEST_F(ModelFiles, ABrokenFileIsAStandInWithOneWarningAndAContentError) {
    write("models/props/good.glb", Fixture().bytes());
    write("models/props/broken.glb", Bytes(64, 'x'));
    engine::register_engine_types();
    engine::log::Capture log;
    log.silence(true);
    const std::string content = dir.string();
    for (const char* name : {"props/broken", "props/missing", "../outside", "props/broken"}) {
        auto m = engine::find_model(content, name);
        ASSERT_TRUE(m) << name;
        EXPECT_TRUE(m->stand_in) << name;
        ASSERT_EQ(m->parts.size(), 1u);
        EXPECT_FALSE(m->parts[0].mesh->indices.empty()) << name;
        EXPECT_EQ(m->parts[0].material.color, (engine::Color{1, 0, 1, 1}));
    }
    size_t warnings = 0;
    for (const std::string& l : log.lines()) warnings += l.find("'props/broken'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
    EXPECT_FALSE(engine::find_model(content, "props/good")->stand_in);

    // A scene naming both: it loads (the broken one drawn as the stand-in) and the check
    // reports exactly the broken one.
    write("build.json", std::string(R"({"scenes": ["Yard"]})"));
    write("scenes/Yard.json", std::string(R"({"objects": [
        {"name": "Cone", "components": [{"type": "MeshRenderer", "model": "props/good"}]},
        {"name": "Crate", "components": [{"type": "MeshRenderer", "model": "props/broken"}]},
        {"name": "Crate2", "components": [{"type": "MeshRenderer", "model": "props/broken"}]}]})"));
    const engine::ContentReport report = engine::check_content(content);
    ASSERT_EQ(report.errors.size(), 1u) << (report.errors.empty() ? "" : report.errors[0]);
    EXPECT_NE(report.errors[0].find("Crate: model 'props/broken'"), std::string::npos) << report.errors[0];
}

}  // namespace

namespace render_test {
namespace {

// Copies of one model share its draws: one instanced draw per part, however many copies;
// each copy keeps its own materials (painting one car leaves the others).
class ModelDraws : public RenderFixture {};

TEST_F(ModelDraws, CopiesOfAModelDrawOnceForEachPart) {
    engine::Model m;
    std::string error;
    ASSERT_TRUE(engine::load_model("fixture", Fixture().bytes(), m, error)) << error;
    auto model = std::make_shared<const engine::Model>(m);
    camera({0, 2.3f, -6});
    std::vector<engine::MeshRenderer*> copies;
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject* o = eng.create_object("Copy");
        o->transform().set_position({-2.0f + static_cast<float>(i), -2, 0});
        auto* r = o->add_component<engine::MeshRenderer>();
        r->set_model(model);
        copies.push_back(r);
    }
    copies[0]->material().color = {0, 1, 0, 1};
    draw();
    EXPECT_EQ(renderer->stats().instances, 10);
    EXPECT_EQ(renderer->stats().draw_calls, 2);
    EXPECT_NEAR(copies[1]->material().color.r, 0.5f, 0.01f);
}

}  // namespace
}  // namespace render_test
