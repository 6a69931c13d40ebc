// The shipped content: it checks clean, every scene survives a dump and reload, every scene
// dumps as recorded, and every registered field reads back what it was set to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/scene/content_tool.h"
#include "engine/scene/scene_loader.h"
#include "game/game_types.h"
#include "tests/e2e/game_run.h"

namespace {

using nlohmann::json;

// Equal up to float rounding: rotations go through quaternions on the way back in.
bool near(const json& a, const json& b, std::string& where, const std::string& path = "") {
    // Numbers are compared before the types are, so an integer 1 and a float 1.0 count as equal
    // although their JSON types differ.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The tolerance is relative above 1 and absolute below it: 2000 against 2000.1 passes, as
        // 0.1 is within 0.2, while 0 against 0.0002 fails, being over 0.0001.
        if (std::abs(x - y) <= 1e-4 * std::max(1.0, std::abs(x))) return true;
        where = path + ": " + a.dump() + " vs " + b.dump();
        return false;
    }
    // Equal sizes are what make the one-way walk over objects enough: if b has as many keys as a
    // and holds each key of a, it has no extra ones. The array loop relies on this for its
    // indexing of b.
    if (a.type() != b.type() || a.size() != b.size()) {
        where = path + ": " + a.dump().substr(0, 200) + " vs " + b.dump().substr(0, 200);
        return false;
    }
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            // This test must come before b[key], because looking up a missing key in a const JSON
            // object is undefined.
            if (!b.contains(it.key())) {
                where = path + "/" + it.key() + ": missing after the reload";
                return false;
            }
            // The recursion stops at the first difference, so where names the deepest path that
            // failed, built up as /key/index/key.
            if (!near(*it, b[it.key()], where, path + "/" + it.key())) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!near(a[i], b[i], where, path + "/" + std::to_string(i))) return false;
        }
        return true;
    }
    // What is left are strings, booleans and nulls, which have to match exactly.
    if (a == b) return true;
    where = path + ": " + a.dump() + " vs " + b.dump();
    return false;
}

struct ShippedContent : ::testing::Test {
    // gtest calls SetUp before each test, so registration has to bear being repeated within one
    // process.
    void SetUp() override { game::register_game_types(); }
};

// The scenes of build.json.
std::vector<std::string> build_scenes() {
    json doc;
    std::string error;
    std::vector<std::string> names;
    // An unreadable build.json gives an empty list instead of a failure here. Callers therefore
    // check for at least 4 scenes; without that, a loop over no scenes would pass.
    if (!engine::SceneLoader::read_json(e2e::content_dir() + "/build.json", doc, error)) return names;
    for (const auto& n : doc["scenes"]) names.push_back(n.get<std::string>());
    return names;
}

TEST_F(ShippedContent, ChecksWithoutAnError) {
    const engine::ContentReport report = engine::check_content(e2e::content_dir());
    EXPECT_EQ(report.scenes, static_cast<int>(build_scenes().size()));
    EXPECT_GE(report.scenes, 4);
    EXPECT_GT(report.templates, 20);
    // One failure is added per error, so a single run lists them together instead of stopping at
    // the first.
    for (const std::string& e : report.errors) ADD_FAILURE() << e;
}

TEST_F(ShippedContent, EverySceneLoadsBackFromItsDumpWithTheSameObjectsAndValues) {
    engine::SceneLoader loader(e2e::content_dir());
    const std::vector<std::string> scenes = build_scenes();
    ASSERT_GE(scenes.size(), 4u);
    for (const std::string& name : scenes) {
        std::string error;
        auto scene = loader.build_scene(loader.scene_path(name), name, -1, error);
        ASSERT_NE(scene, nullptr) << error;
        // The reference is this first dump, not the scene file, so the test asks whether
        // rebuilding undoes dumping, whatever form the file itself uses.
        const json first = engine::dump_scene(*scene);
        auto again = loader.build_scene_from_json(first, name + " (dump)", name, -1, error);
        ASSERT_NE(again, nullptr) << name << ": " << error;
        int objects = 0, reloaded = 0;
        // Objects are counted on the live scenes, apart from the dumps, so an object lost from
        // both dumps still shows up.
        scene->for_each_object([&](engine::SceneObject&) { ++objects; });
        again->for_each_object([&](engine::SceneObject&) { ++reloaded; });
        EXPECT_EQ(objects, reloaded) << name;
        std::string where;
        EXPECT_TRUE(near(first, engine::dump_scene(*again), where)) << name << where;
    }
}

// The dump with every number rounded to 1e-4 (a rotation read back through a quaternion may
// differ in its last bits between builds), as one string.
json rounded(const json& j) {
    if (j.is_number_float()) {
        const double r = std::round(j.get<double>() * 1e4) / 1e4;
        return r == 0.0 ? 0.0 : r;  // no "-0"
    }
    if (j.is_array()) {
        json out = json::array();
        for (const json& e : j) out.push_back(rounded(e));
        return out;
    }
    if (j.is_object()) {
        json out = json::object();
        for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = rounded(*it);
        return out;
    }
    return j;
}

std::string fingerprint(const json& dump) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : rounded(dump).dump()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// What every scene builds to, objects and field values, however its file is written: moving a
// piece into a template (or giving a template parameters) must leave this as it was. A change
// that is meant to change a scene records the new fingerprints with
// PARKADE_RECORD_SCENE_DUMPS=1 (and says why in its commit); `parkade content dump NAME`
// before and after shows what changed.
TEST_F(ShippedContent, EverySceneBuildsToItsRecordedDump) {
    const std::string recorded_path = std::string(PARKADE_SOURCE_DIR) + "/tests/e2e/scene_dumps.json";
    json recorded;
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::read_json(recorded_path, recorded, error)) << error;
    engine::SceneLoader loader(e2e::content_dir());
    json now = json::object();
    for (const std::string& name : build_scenes()) {
        auto scene = loader.build_scene(loader.scene_path(name), name, -1, error);
        ASSERT_NE(scene, nullptr) << error;
        now[name] = fingerprint(engine::dump_scene(*scene));
    }
    if (std::getenv("PARKADE_RECORD_SCENE_DUMPS")) {
        std::ofstream(recorded_path) << now.dump(2) << "\n";
        GTEST_SKIP() << "recorded " << recorded_path;
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        EXPECT_EQ(recorded.value(it.key(), ""), *it)
            << it.key() << " builds to another dump than recorded (PARKADE_RECORD_SCENE_DUMPS=1 records it)";
    }
    for (auto it = recorded.begin(); it != recorded.end(); ++it) {
        EXPECT_TRUE(now.contains(it.key())) << it.key() << " is recorded but not in build.json";
    }
}

TEST_F(ShippedContent, EveryRegisteredFieldReadsBackWhatItIsSetTo) {
    // Components here are created outside a scene, so there is nothing a reference could point to;
    // the resolver answers null to each lookup.
    struct NoRefs : engine::RefResolver {
        engine::SceneObject* resolve(std::string_view) override { return nullptr; }
    } none;
    const engine::TypeRegistry& reg = engine::TypeRegistry::global();
    for (const std::string& type : reg.names()) {
        const engine::TypeInfo* info = reg.find(type);
        // Types without a create function cannot be built from the registry, so there is no
        // instance to read from.
        if (!info->create) continue;
        for (const engine::FieldInfo& f : info->fields) {
            if (!f.get) {
                ADD_FAILURE()
                    << type << "." << f.name
                    << " cannot be read back: give its field_custom a .reads(...) or its FieldCodec an encode()";
                continue;
            }
            // A fresh component for each field keeps one setter from disturbing the next field's
            // check. The value tried is the component's own default: read, written back and read
            // again.
            auto c = reg.create(type);
            const json value = f.get(*c);
            if (value.is_null()) continue;  // an empty reference, or a value the component works out
            std::string err;
            EXPECT_TRUE(f.set(*c, value, none, err)) << type << "." << f.name << " = " << value << ": " << err;
            // Unlike the scene comparison, this one is exact, with no allowance for rounding.
            EXPECT_EQ(f.get(*c), value) << type << "." << f.name;
        }
    }
}

}  // namespace
