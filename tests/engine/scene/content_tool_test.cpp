// Content check: every error of broken content, each named with its file and JSON path.
#include "engine/scene/content_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace {

// A test component with a field for each rule the content check applies: a range, run-time state,
// a list, an index into that list and a reference to another object. The scenes in the tests below
// set these fields wrongly on purpose.
class ContentProbe : public engine::Component {
public:
    // Registered with the inclusive range 0 to 10 in s, so 0 and 10 pass while -1, 11 and 99 are
    // reported.
    int count = 0;
    // Registered as run-time state, so a scene or template that sets it is an error whatever the
    // value.
    int phase = 0;
    std::vector<int> items;
    // A position in items. With items [4, 5] the valid values are 0 and 1, and 2 is the first one
    // reported.
    int pick = 0;
    engine::ObjectRef target;
};

// A modifier applies to the field named just before it: range and unit belong to count, state to
// phase and index_into to pick. Moving a field call between them would hand the rule to another
// field. This runs before each test against the one global registry, so registering the same name
// again has to be harmless.
void register_content_probe() {
    engine::TypeRegistry::global()
        .add<ContentProbe>("ContentProbe")
        .field("count", &ContentProbe::count)
        .range(0, 10)
        .unit("s")
        .field("phase", &ContentProbe::phase)
        .state()
        .field("items", &ContentProbe::items)
        .field("pick", &ContentProbe::pick)
        .index_into("items")
        .field("target", &ContentProbe::target);
}

struct ContentCheckTest : ::testing::Test {
    void SetUp() override {
        // The cases also use engine components such as Rigidbody and MeshRenderer, so the probe
        // alone would not be enough; their names would be reported as unknown types.
        engine::register_engine_types();
        register_content_probe();
    }
    // A content folder with one scene "main" and the given templates.
    std::string make_content(const std::string& scene, const std::map<std::string, std::string>& templates = {}) {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the folders made within one test.
        std::string dir =
            ::testing::TempDir() + "content_check_" + std::to_string(::getpid()) + "_" + std::to_string(folders_++);
        // GoogleTest builds a new fixture for each test, so the counter restarts at 0 and a later
        // test in the same process gets the same folder name. Without this, templates left by the
        // earlier test would be checked too and add errors or change the template count.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/scenes");
        std::filesystem::create_directories(dir + "/templates");
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the check reads it.
        std::ofstream(dir + "/build.json") << R"({"scenes": ["main"]})";
        std::ofstream(dir + "/scenes/main.json") << scene;
        for (const auto& [name, text] : templates) {
            // A template name may hold a folder, as "pieces/Lone" does, and opening a stream does
            // not create one. For a plain name the parent is templates itself and nothing changes.
            std::filesystem::create_directories(std::filesystem::path(dir + "/templates/" + name).parent_path());
            std::ofstream(dir + "/templates/" + name + ".json") << text;
        }
        return dir;
    }
    int folders_ = 0;
};

// Ends every error with a newline, so an expected text without one can only match inside a single
// error. No errors give an empty string, in which no expected text is found.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST_F(ContentCheckTest, EachKindOfBrokenContentIsNamedWithItsFileAndPath) {
    struct Case {
        const char* what;
        const char* scene;
        std::map<std::string, std::string> templates;
        const char* expect;
    };
    // The template leaves count alone and the scene's override sets it to 11, one past the
    // maximum, so the expected path points into the scene's overrides and not into Piece.json.
    const char* probe_scene =
        R"({"objects": [{"template": "Piece", "overrides": {"": {"ContentProbe": {"count": 11}}}}]})";
    // Edge values matter here: a mass of 0 fails because its lower bound is exclusive, shown as
    // >0, and pick 2 is one past a list of two. A and B include each other without end, so that
    // case expects the nesting limit to stop the expansion.
    const Case cases[] = {
        {"unknown field",
         R"({"objects": [{"components": [{"type": "ContentProbe", "bogus": 1}]}]})",
         {},
         "main.json: /objects/0/components/0/bogus: unknown field 'bogus' of ContentProbe"},
        {"state set in a scene",
         R"({"objects": [{"components": [{"type": "ContentProbe", "phase": 2}]}]})",
         {},
         "main.json: /objects/0/components/0/phase: 'phase' of ContentProbe is run-time state, not a scene setting"},
        {"value below its range",
         R"({"objects": [{"components": [{"type": "ContentProbe", "count": -1}]}]})",
         {},
         "main.json: /objects/0/components/0/count: value -1 is outside 0..10 s"},
        {"value above its range in an override",
         probe_scene,
         {{"Piece", R"({"components": [{"type": "ContentProbe"}]})"}},
         "main.json: /objects/0/overrides//ContentProbe/count: value 11 is outside 0..10 s"},
        {"a negative mass (a registered engine field)",
         R"({"objects": [{"components": [{"type": "Rigidbody", "mass": -5}]}]})",
         {},
         "main.json: /objects/0/components/0/mass: value -5 is outside >0..inf kg"},
        {"a mass of nothing",
         R"({"objects": [{"components": [{"type": "Rigidbody", "mass": 0}]}]})",
         {},
         "main.json: /objects/0/components/0/mass: value 0 is outside >0..inf kg"},
        {"index outside its list",
         R"({"objects": [{"components": [{"type": "ContentProbe", "items": [4, 5], "pick": 2}]}]})",
         {},
         "main.json: /objects/0/components/0/pick: index 2 is outside items (2 entries)"},
        {"dangling reference",
         R"({"objects": [{"components": [{"type": "ContentProbe", "target": "Nowhere"}]}]})",
         {},
         "main.json: /objects/0/components/0/target: reference 'Nowhere' names no object"},
        {"template cycle",
         R"({"objects": [{"template": "A"}]})",
         {{"A", R"({"template": "B"})"}, {"B", R"({"template": "A"})"}},
         "templates nest too deeply"},
        {"broken template no scene uses",
         R"({"objects": []})",
         {{"pieces/Lone", R"({"children": [{"components": [{"type": "ContentProbe", "target": "Missing"}]}]})"}},
         "pieces/Lone.json: /children/0/components/0/target: reference 'Missing' names no object"},
    };
    for (const Case& c : cases) {
        const engine::ContentReport report = engine::check_content(make_content(c.scene, c.templates));
        // Looks for the expected text anywhere in the report, so a case may raise further errors
        // and still pass.
        EXPECT_NE(joined(report.errors).find(c.expect), std::string::npos) << c.what << ":\n" << joined(report.errors);
    }
}

TEST_F(ContentCheckTest, EveryErrorIsReportedNotJustTheFirst) {
    // Five mistakes in all: two in one component of A, an unknown type in B, an unknown layer in
    // B's child, and the state field in Piece. To find them the check must go on after an error
    // within a component, and still visit the children of an object whose component failed.
    const std::string dir = make_content(R"({"objects": [
        {"name": "A", "components": [{"type": "ContentProbe", "count": 99, "bogus": true}]},
        {"name": "B", "components": [{"type": "NoSuchType"}], "children": [{"layer": "NoSuchLayer"}]},
        {"template": "Piece"}]})",
                                         {{"Piece", R"({"components": [{"type": "ContentProbe", "phase": 1}]})"}});
    const engine::ContentReport report = engine::check_content(dir);
    EXPECT_EQ(report.scenes, 1);
    EXPECT_EQ(report.templates, 1);
    const std::string all = joined(report.errors);
    for (const char* path : {"main.json: /objects/0/components/0/count", "main.json: /objects/0/components/0/bogus",
                             "main.json: /objects/1/components/0/type", "main.json: /objects/1/children/0/layer",
                             "Piece.json: /components/0/phase"}) {
        EXPECT_NE(all.find(path), std::string::npos) << path << " missing from:\n" << all;
    }
    // The template's own error is reported once, though the scene uses it too.
    EXPECT_EQ(report.errors.size(), 5u) << all;
}

TEST_F(ContentCheckTest, ATemplateOnItsOwnMayPointOutOfItselfButNotAtNothingInside) {
    // From Part, "../Hub" climbs to Site and finds Hub there, while "/HUD" starts at the top of
    // the scene. Neither can be settled by looking at Part.json alone, so the template's own check
    // must let them pass.
    const std::string dir = make_content(R"({"objects": [{"name": "HUD"}, {"name": "Site", "children": [
        {"name": "Hub"}, {"template": "Part"}]}]})",
                                         {{"Part", R"({"components": [{"type": "ContentProbe", "target": "../Hub"}],
                                             "children": [{"components": [{"type": "ContentProbe", "target": "/HUD"}]}]})"}});
    EXPECT_TRUE(engine::check_content(dir).errors.empty()) << joined(engine::check_content(dir).errors);

    // Placed where nothing stands beside it, the same template fails in the scene.
    const std::string misplaced =
        make_content(R"({"objects": [{"name": "HUD"}, {"template": "Part"}]})",
                     {{"Part", R"({"components": [{"type": "ContentProbe", "target": "../Hub"}]})"}});
    const auto errors = engine::check_content(misplaced).errors;
    // Stops the test here if the count is wrong, since errors[0] below must not be read from an
    // empty list.
    ASSERT_EQ(errors.size(), 1u) << joined(errors);
    // HUD stands beside the template but Hub does not. The error names Part.json, where the
    // reference is written, although only its placement in main.json makes it fail.
    EXPECT_NE(errors[0].find("Part.json: /components/0/target: reference '../Hub' names no object"), std::string::npos)
        << errors[0];
}

TEST_F(ContentCheckTest, TheSchemaDescribesFieldsWithTheirMetadata) {
    const nlohmann::json schema = engine::registry_schema(engine::TypeRegistry::global());
    // Points into schema, which must outlive it, and stays null if the type is not listed.
    const nlohmann::json* probe = nullptr;
    for (const auto& t : schema["types"]) {
        if (t["name"] == "ContentProbe") probe = &t;
    }
    ASSERT_NE(probe, nullptr);
    std::map<std::string, nlohmann::json> fields;
    // Keyed by name, so the tests do not depend on the order of the fields. A missing field reads
    // as a JSON null and fails the comparison with count instead of crashing.
    for (const auto& f : (*probe)["fields"]) fields[f["name"].get<std::string>()] = f;
    // Compares the whole object, so an extra key on count fails as well as a wrong or missing one.
    EXPECT_EQ(fields["count"],
              (nlohmann::json{
                  {"name", "count"}, {"type", "int"}, {"default", 0}, {"unit", "s"}, {"min", 0.0}, {"max", 10.0}}));
    EXPECT_EQ(fields["phase"]["state"], true);
    EXPECT_EQ(fields["pick"]["indexInto"], "items");
    EXPECT_EQ(fields["items"]["type"], "list<int>");
    EXPECT_TRUE(fields["target"]["default"].is_null());
}

}  // namespace

namespace {

// Every file the game reads besides scenes and templates goes through the check too, and no
// name in the content reaches a file outside the content folder.
TEST_F(ContentCheckTest, HostileFilesBesideTheScenesAndNamesLeavingTheFolderAreEachNamed) {
    engine::register_engine_types();
    struct Case {
        const char* what;
        // Runs after the valid content is written, so the error looked for comes from this one
        // change.
        std::function<void(const std::string& dir)> spoil;
        const char* expect;
    };
    // Creates the parent first because folders such as textures and localization are not part of
    // the basic content. An existing file is replaced, which is how a case swaps in its own
    // main.json or build.json.
    auto write = [](const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    // The image starts with a genuine PNG signature and then breaks off, so looking at the
    // extension or the first bytes would not reveal it. 1e400 is valid JSON text but lies beyond
    // the largest double, about 1.8e308.
    const Case cases[] = {
        {"a corrupt image", [&](const std::string& d) { write(d + "/textures/brick.png", "\x89PNG\r\n\x1a\nnot"); },
         "textures/brick.png: "},
        {"a texture outside the content",
         [&](const std::string& d) {
             write(d + "/scenes/main.json", R"({"objects": [{"name": "Wall", "components": [{"type": "MeshRenderer",
                 "material": {"texture": "../../etc/passwd"}}]}]})");
         },
         "object 'Wall': texture '../../etc/passwd' names no image"},
        {"a broken ads.json", [&](const std::string& d) { write(d + "/ads.json", R"({"fill": "yes"})"); },
         "ads.json: \"fill\" must be true or false"},
        {"a number past any double in ads.json",
         [&](const std::string& d) { write(d + "/ads.json", R"({"load_delay": 1e400})"); },
         "ads.json: /load_delay: number overflow parsing '1e400'"},
        {"a broken input.json", [&](const std::string& d) { write(d + "/input.json", "[1"); }, "input.json"},
        {"a broken localisation table",
         [&](const std::string& d) { write(d + "/localization/en.json", R"({"PLAY": 1})"); },
         "localization/en.json: /PLAY: expected a text"},
        {"a template outside the content",
         [&](const std::string& d) {
             write(d + "/scenes/main.json", R"({"objects": [{"template": "../../outside/evil"}]})");
             // Seen from the templates folder, "../../outside/evil" leads to exactly this file. As
             // it exists and parses, the error has to come from the name leaving the folder, not
             // from a failed read.
             write(d + "/../outside/evil.json", R"({"name": "Evil"})");
         },
         "main.json: /objects/0/template: template: \"../../outside/evil\" leaves the content folder"},
        {"a scene outside the content",
         [&](const std::string& d) { write(d + "/build.json", R"({"scenes": ["main", "../../outside/evil"]})"); },
         "build.json: /scenes/1: \"../../outside/evil\" leaves the content folder"},
        {"an absolute scene name",
         [&](const std::string& d) { write(d + "/build.json", R"({"scenes": ["/etc/passwd"]})"); },
         "build.json: /scenes/0: \"/etc/passwd\" is an absolute path"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure in this pass, including those from the inner loop.
        SCOPED_TRACE(c.what);
        const std::string dir = make_content(R"({"objects": []})");
        c.spoil(dir);
        const engine::ContentReport report = engine::check_content(dir);
        EXPECT_NE(joined(report.errors).find(c.expect), std::string::npos) << joined(report.errors);
        // Each error must stay on one line, even when it carries a parser's message, because a
        // report is read line by line.
        for (const std::string& e : report.errors) EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    }
}

}  // namespace
