/*
 * Checks that scene and template JSON turns into the right objects, field values and references,
 * and that a bad file is refused with a precise message while the current scene stays. Each test
 * writes its own content directory, builds an Engine on it, loads the build list and then requests
 * a scene by name or index. A request only prepares the scene: it becomes current at
 * apply_pending_scene() or in the next run_frame(). The Probe component, registered under the
 * field names used in the JSON, shows what the loader wrote, and log captures show what it
 * reported.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"

namespace {

using engine::Engine;
using engine::EngineOptions;

// Carries one field of each kind the tests load: numbers, a flag, text, a vector, a colour, an
// object reference, a component handle and a list.
class Probe : public engine::Component {
public:
    int count = 0;
    float speed = 0.0f;
    bool on = false;
    std::string label;
    glm::vec3 offset{0.0f};
    engine::Color tint;
    engine::ObjectRef target;
    engine::Handle<Probe> partner;
    std::vector<float> steps;
    // This counter and last are changed by the two registered operations and are not registered as
    // fields, so a scene file cannot set them.
    int calls = 0;
    std::string last;
    void Ping() { ++calls; }
    void Say(const std::string& s) { last = s; }
};

// The strings are the keys the JSON must use; a key not registered here is refused as an unknown
// field. It runs before each test against the global registry, so registering the same type again
// has to be harmless to the tests.
void register_probe() {
    engine::TypeRegistry::global()
        .add<Probe>("Probe")
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("on", &Probe::on)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("target", &Probe::target)
        .field("partner", &Probe::partner)
        .field("steps", &Probe::steps)
        .op("Ping", &Probe::Ping)
        .op("Say", &Probe::Say);
}

// The Engine is left to the tests, because it takes the content directory in its options and the
// files have to be written first.
struct SceneFileTest : ::testing::Test {
    void SetUp() override {
        register_probe();
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, so they rely on TearDown having emptied it.
        dir = ::testing::TempDir() + "scene_file_test_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir + "/scenes");
        std::filesystem::create_directories(dir + "/templates");
    }
    void TearDown() override {
        // Selects the overload that reports through an error code, so a failed cleanup does not
        // throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // The temporary stream is closed at the end of the statement, so the text is written before a
    // loader opens the file. An existing file is replaced, and its folder must already exist.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel) << text; }
    std::string dir;
};

TEST_F(SceneFileTest, FieldsReferencesTemplatesAndOverridesLoad) {
    // Inside a template "B" is looked up from the root of the copy, and "~" means that root
    // itself. The two Probes thus point at each other's objects.
    write("templates/Pair.json", R"({"name": "Pair", "components": [{"type": "Probe", "partner": "B", "count": 1}],
        "children": [{"name": "B", "components": [{"type": "Probe", "target": "~"}]}]})");
    // The empty key under overrides addresses the root of the copy, while a path such as "Eye"
    // would address a part below it.
    write("scenes/main.json", R"({"objects": [
        {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
            {"name": "Leaf", "tag": "Player", "components": [{"type": "Probe", "count": 7, "speed": 2.5, "on": true,
              "label": "hi", "offset": [1, 0, 0], "tint": "#ff000080", "target": "Root", "partner": "Root/Leaf",
              "steps": [1, 2.5]}]}]},
        {"template": "Pair", "name": "P1", "overrides": {"": {"Probe": {"count": 5}}}}]})");
    write("build.json", R"({"scenes": ["main"]})");
    Engine eng(EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    ASSERT_TRUE(eng.scenes().load_build_list());
    ASSERT_TRUE(eng.scenes().load_scene("main"));
    // Makes the prepared scene current without running a frame, so the values below are as loaded.
    eng.apply_pending_scene();
    auto* leaf = eng.find("Root/Leaf");
    ASSERT_NE(leaf, nullptr);
    auto* p = leaf->get_component<Probe>();
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->on);
    EXPECT_EQ(p->label, "hi");
    // The last two hex digits are the alpha: 80 is 128, giving 128/255, about 0.5.
    EXPECT_FLOAT_EQ(p->tint.a, 128 / 255.0f);
    EXPECT_EQ(p->target.get(), eng.find("Root"));
    // A component field is written as the path of an object and resolves to the component of the
    // field's type on it, here the Probe itself.
    EXPECT_EQ(p->partner.get(), p);
    EXPECT_EQ(p->steps, (std::vector<float>{1.0f, 2.5f}));
    // Leaf gives no position, so it sits on its parent's origin and takes the x of 1 from Root,
    // whatever the parent's rotation.
    EXPECT_NEAR(leaf->transform().position().x, 1.0f, 1e-5);
    EXPECT_EQ(eng.find_with_tag("Player"), leaf);

    auto* pair = eng.find("P1");
    ASSERT_NE(pair, nullptr);
    auto* pp = pair->get_component<Probe>();
    EXPECT_EQ(pp->count, 5);  // the instance's override wins over the template's value
    EXPECT_EQ(pp->partner.get(), eng.find("P1/B")->get_component<Probe>());
    EXPECT_EQ(eng.find("P1/B")->get_component<Probe>()->target.get(), pair);
    EXPECT_EQ(eng.active_scene_index(), 0);

    // A copy made at run time resolves its own references, not the first copy's.
    auto* copy = eng.scenes().instantiate("Pair", {5, 0, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_component<Probe>()->partner.get(), copy->find_child("B")->get_component<Probe>());
}

TEST_F(SceneFileTest, CopiesReachTheirSurroundingsAndInstancesMoveTheirParts) {
    // A piece placed beside its partner: "../Hub" is the Hub next to wherever the copy stands.
    write("templates/Sensor.json", R"({"name": "Sensor", "children": [
        {"name": "Eye", "position": [1, 1, 1], "components": [{"type": "Probe", "target": "../Hub"}]}]})");
    // Both sites use the same template and the same names; just SiteA overrides the Eye, so SiteB
    // shows whether an override leaks into other copies.
    write("scenes/main.json", R"({"objects": [
        {"name": "SiteA", "children": [{"name": "Hub"}, {"template": "Sensor", "name": "S",
          "overrides": {"Eye": {"position": [0, 2, 0], "scale": [3, 3, 3], "active": false}}}]},
        {"name": "SiteB", "children": [{"name": "Hub"}, {"template": "Sensor", "name": "S"}]}]})");
    write("build.json", R"({"scenes": ["main"]})");
    Engine eng(EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    ASSERT_TRUE(eng.scenes().load_build_list());
    ASSERT_TRUE(eng.scenes().load_scene("main"));
    eng.apply_pending_scene();
    // The overrides leave this Eye inactive, and the lookup through the scene must find it all the
    // same.
    auto* eye_a = eng.scene().find("SiteA/S/Eye");
    auto* eye_b = eng.scene().find("SiteB/S/Eye");
    ASSERT_NE(eye_a, nullptr);
    ASSERT_NE(eye_b, nullptr);
    EXPECT_EQ(eye_a->get_component<Probe>()->target.get(), eng.find("SiteA/Hub"));
    EXPECT_EQ(eye_b->get_component<Probe>()->target.get(), eng.find("SiteB/Hub"));
    // An override replaces the template's value and is not added to it: (1, 1, 1) becomes (0, 2,
    // 0), not (1, 3, 1).
    EXPECT_EQ(eye_a->transform().local_position(), glm::vec3(0, 2, 0));
    EXPECT_EQ(eye_a->transform().local_scale(), glm::vec3(3));
    EXPECT_FALSE(eye_a->active_self());
    EXPECT_EQ(eye_b->transform().local_position(), glm::vec3(1, 1, 1));  // the template's own
    EXPECT_TRUE(eye_b->active_self());
}

TEST_F(SceneFileTest, ADerivedTemplateAddsPartsDeepInsideTheCopy) {
    write("templates/Base.json",
          R"({"name": "Base", "children": [{"name": "Wheel", "children": [{"name": "Tyre"}]}]})");
    // The derived piece hangs a part under the base's wheel; its references stay its own.
    write("templates/Derived.json", R"({"template": "Base", "name": "Derived", "components": [
        {"type": "Probe", "target": "Wheel/Rim"}],
        "overrides": {"Wheel": {"children": [{"name": "Rim", "active": false, "components": [
            {"type": "Probe", "target": "~"}]}]}}})");
    write("scenes/main.json", R"({"objects": [{"template": "Derived", "name": "D"}]})");
    // The broken scene must be listed too, since a name outside the build list is refused before
    // its content could matter.
    write("build.json", R"({"scenes": ["main", "bad"]})");
    write("scenes/bad.json", R"({"objects": [{"template": "Base", "overrides": {"Wheel": {"children": {}}}}]})");
    Engine eng(EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    ASSERT_TRUE(eng.scenes().load_build_list());
    ASSERT_TRUE(eng.scenes().load_scene("main"));
    eng.apply_pending_scene();
    auto* rim = eng.scene().find("D/Wheel/Rim");
    ASSERT_NE(rim, nullptr);
    EXPECT_FALSE(rim->active_self());
    // The target is a part that exists only through the template's own overrides, so references
    // have to be resolved after those children are added.
    EXPECT_EQ(eng.find("D")->get_component<Probe>()->target.get(), rim);
    // In an added part "~" is the root of the derived copy, not the Wheel it hangs under.
    EXPECT_EQ(rim->get_component<Probe>()->target.get(), eng.find("D"));
    // Children given in an override join the base's children; Tyre must not be replaced by Rim.
    EXPECT_NE(eng.scene().find("D/Wheel/Tyre"), nullptr);

    engine::log::Capture cap;
    cap.silence(true);
    EXPECT_FALSE(eng.scenes().load_scene("bad"));
    EXPECT_TRUE(cap.contains("/overrides/Wheel/children: expected an array"));
}

TEST_F(SceneFileTest, BrokenFilesFailWithFileAndPathAndKeepTheCurrentScene) {
    // A whole scene file and a piece of text that its single log line must contain.
    struct Case {
        const char* text;
        const char* expect;
    };
    // Each text is wrong in one way, and the expected path shows where. Numbers are refused, not
    // adjusted: 1.5 is not rounded, and 99999999999 does not fit a 32-bit integer. Layer
    // 4294967297 is 2^32 + 1, which would pass as layer 1 if it were cut to 32 bits.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A"} )", "parse error"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"objects": [{"components": [{"type": "Probe", "bogus": 1}]}]})",
         "/objects/0/components/0/bogus: unknown field 'bogus' of Probe"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": "seven"}]}]})",
         "/objects/0/components/0/count: expected an integer"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 1.5}]}]})", "expected an integer"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 99999999999}]}]})", "integer out of range"},
        // A number past any double stops the parser itself; the message still says where.
        {R"({"objects": [{"components": [{"type": "Probe", "speed": 1e999}]}]})",
         "bad.json: /objects/0/components/0/speed: number overflow parsing '1e999'"},
        {R"({"objects": [{"name": "A"}, {"position": [0, 1e400, 0]}]})",
         "bad.json: /objects/1/position/1: number overflow parsing '1e400'"},
        {R"({"objects": [{"components": [{"type": "Probe", "target": "Missing/Thing"}]}]})",
         "reference 'Missing/Thing' names no object"},
        {R"({"objects": [{"name": "X"}, {"components": [{"type": "Probe", "partner": "X"}]}]})",
         "has no component of the field's type"},
        {R"({"objects": [{"children": [{"position": [1, 2]}]}]})",
         "/objects/0/children/0/position: expected an array of 3 numbers"},
        {R"({"objects": [{"template": "Nowhere"}]})", "Nowhere.json: cannot be read"},
        {R"({"objects": [{"layer": "NoSuchLayer"}]})", "/objects/0/layer: unknown layer"},
        {R"({"objects": [{"colour": 1}]})", "/objects/0/colour: unknown key"},
        {R"({"objects": {}})", "/objects: expected an array"},
        {R"({"objects": [{"name": "Kept"}], "objects": []})", ": /objects is given twice"},
        {R"({"objects": [{"name": "A"}, {"components": [{"type": "Probe", "count": 1, "count": 2}]}]})",
         ": /objects/1/components/0/count is given twice"},
        {R"({"objects": [{"layer": 4294967297}]})", "/objects/0/layer: unknown layer"},
        // Invalid UTF-8 in the file is echoed escaped, never as raw bytes.
        {"{\"objects\": [{\"name\": \"\xff\"}]}", "last read: '\"\\xff'"},
        {R"({"objects": [{"template": "Climber", "overrides": {"": {"active": 1}}}]})", "/overrides//active"},

    };
    write("scenes/good.json", R"({"objects": [{"name": "Good"}]})");
    // Names itself as its base, so expanding it never ends unless the loader limits the depth.
    write("templates/Loop.json", R"({"template": "Loop"})");
    write("templates/Climber.json", R"({"components": [{"type": "Probe", "target": "../../Up"}]})");
    write("build.json", R"({"scenes": ["good", "bad", "loop", "climb"]})");
    write("scenes/climb.json", R"({"objects": [{"template": "Climber"}]})");
    write("scenes/loop.json", R"({"objects": [{"template": "Loop"}]})");
    Engine eng(EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    ASSERT_TRUE(eng.scenes().load_build_list());
    ASSERT_TRUE(eng.scenes().load_scene("good"));
    // Makes "good" the current scene, which each failed load below has to leave in place.
    eng.run_frame();
    // Balanced brackets, so the depth is the one thing wrong with the text. The string must
    // outlive the loop, because Case keeps just a pointer to its characters.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({deep.c_str(), "nesting deeper than"});
    for (const Case& c : all) {
        write("scenes/bad.json", c.text);
        // A new capture for each case, so the line count starts from zero and cannot include an
        // earlier message.
        engine::log::Capture cap;
        cap.silence(true);
        EXPECT_FALSE(eng.scenes().load_scene("bad")) << c.text;
        // One failure gives one line: an error must not set off follow-up messages. The assertion
        // also guards the index used next.
        ASSERT_EQ(cap.lines().size(), 1u) << c.text;
        EXPECT_NE(cap.lines()[0].find("bad.json"), std::string::npos) << cap.lines()[0];
        EXPECT_NE(cap.lines()[0].find(c.expect), std::string::npos) << cap.lines()[0];
        // A scene wrongly left pending would replace "good" in this frame, so the checks come
        // after it.
        eng.run_frame();
        EXPECT_EQ(eng.active_scene_name(), "good");
        EXPECT_NE(eng.find("Good"), nullptr);
    }
    engine::log::Capture cap;
    cap.silence(true);
    EXPECT_FALSE(eng.scenes().load_scene("loop"));
    EXPECT_TRUE(cap.contains("nest too deeply"));
    // A copy at the top of the scene has nothing to climb to; the error names the template.
    EXPECT_FALSE(eng.scenes().load_scene("climb"));
    EXPECT_TRUE(cap.contains("Climber.json: /components/0/target: reference '../../Up' names no object"));
    EXPECT_FALSE(eng.scenes().load_scene("not-in-build"));
    // The build list holds four scenes, so the highest valid index is 3.
    EXPECT_FALSE(eng.scenes().load_scene(7));
    eng.run_frame();
    EXPECT_EQ(eng.active_scene_name(), "good");
}

TEST_F(SceneFileTest, AsyncLoadReportsProgressAndHoldsActivation) {
    write("scenes/a.json", R"({"objects": [{"name": "A"}]})");
    write("scenes/b.json", R"({"objects": [{"name": "B"}]})");
    write("build.json", R"({"scenes": ["a", "b"]})");
    Engine eng(EngineOptions{.content_dir = dir, .fixed_dt = 0.02f});
    ASSERT_TRUE(eng.scenes().load_build_list());
    ASSERT_TRUE(eng.scenes().load_scene(0));
    eng.run_frame();

    // Held back: built at once (0.9), never done, the old scene stays.
    auto held = eng.scenes().load_scene_async("b");
    // Set before any frame runs, since an operation that is not held activates in the very next
    // one.
    held->allow_scene_activation = false;
    EXPECT_FLOAT_EQ(held->progress, 0.9f);
    for (int i = 0; i < 20; ++i) {
        eng.run_frame();
        EXPECT_FLOAT_EQ(held->progress, 0.9f);
        EXPECT_FALSE(held->is_done);
    }
    EXPECT_EQ(eng.active_scene_name(), "a");
    // Releasing the hold changes nothing by itself; the switch happens in the following frame.
    held->allow_scene_activation = true;
    eng.run_frame();
    EXPECT_TRUE(held->is_done);
    EXPECT_EQ(eng.active_scene_name(), "b");
    EXPECT_EQ(eng.active_scene_index(), 1);

    // Not held: the scene of the very next frame, no frames spent waiting for nothing.
    auto free_load = eng.scenes().load_scene_async(0);
    EXPECT_FLOAT_EQ(free_load->progress, 0.9f);
    eng.run_frame();
    // The operation stays readable after the switch and reports its final state.
    EXPECT_TRUE(free_load->is_done);
    EXPECT_FLOAT_EQ(free_load->progress, 1.0f);
    EXPECT_EQ(eng.active_scene_name(), "a");

    ASSERT_TRUE(eng.scenes().reload_scene());
    eng.run_frame();
    EXPECT_EQ(eng.active_scene_name(), "a");
    // A name outside the build list still returns an operation to look at, already marked as
    // failed.
    EXPECT_TRUE(eng.scenes().load_scene_async("missing")->failed);
}

}  // namespace
