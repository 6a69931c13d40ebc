/*
 * Checks a content folder, describes the registered component types as JSON, and writes a scene
 * back out as JSON, all behind one command line. run_content_command picks the verb, sends results
 * to stdout and errors to stderr, and returns the exit status. Checking gathers errors from the
 * build list, scenes, templates and added checks into one report and carries on past a bad scene.
 * Added checks live in static lists, so they must be registered before check_content runs. Schema
 * and dump share the same choice of fields, so both name what the loader accepts.
 */
#include "engine/scene/content_tool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/type_registry.h"
#include "engine/scene/scene_loader.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Status 1 means the content or the output failed; 2 means the command line was wrong, including a
// dump of a scene name that name_fault rejects.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: parkade content check [--content DIR] | schema | dump SCENE [--content DIR]";

// The fields a scene file can name, once each: a derived type may register a base field again,
// and the later entry is the one the loader uses.
std::vector<const FieldInfo*> settable_fields(const TypeInfo& info) {
    std::vector<const FieldInfo*> out;
    for (const FieldInfo& f : info.fields) {
        // Compares addresses, not names: if "speed" is registered twice, find_field returns the
        // later entry, so the earlier one fails this test and is skipped. The pointers returned
        // lead into info.fields and last only as long as it does.
        if (info.find_field(f.name) != &f) continue;
        out.push_back(&f);
    }
    return out;
}

// A fresh component of each type, read once, for the defaults a dump leaves out.
class Defaults {
public:
    // default_of runs once for a type and field, then the stored value is served. The reference
    // stays good while more defaults are added, because std::map never moves its elements.
    const json& of(const TypeInfo& info, const FieldInfo& f) {
        auto& fields = by_type_[&info];
        auto it = fields.find(f.name);
        if (it == fields.end()) it = fields.emplace(f.name, info.default_of(f)).first;
        return it->second;
    }

private:
    std::map<const TypeInfo*, std::map<std::string, json>> by_type_;
};

// Writes only what differs from a fresh object, then recurses into the children. Transforms are
// the local ones, so a child's numbers are relative to the object it is nested under.
json dump_object(const SceneObject& o, Defaults& defaults) {
    json j = {{"name", o.name()}};
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    if (o.layer() != layers::kDefault) {
        const std::string& n = layers::name_of(o.layer());
        // A layer without a name is written as its number, so the setting is not lost.
        j["layer"] = n.empty() ? json(o.layer()) : json(n);
    }
    if (!o.active_self()) j["active"] = false;
    const Transform& t = o.transform();
    if (t.local_position() != glm::vec3(0.0f)) j["position"] = FieldCodec<glm::vec3>::encode(t.local_position());
    // glm::quat takes w first, so this is the identity. The comparison is exact: a quaternion of
    // -1, 0, 0, 0 turns nothing either, yet is written.
    if (t.local_rotation() != glm::quat(1, 0, 0, 0)) j["rotation"] = FieldCodec<glm::quat>::encode(t.local_rotation());
    if (t.local_scale() != glm::vec3(1.0f)) j["scale"] = FieldCodec<glm::vec3>::encode(t.local_scale());
    json comps = json::array();
    for (const auto& c : o.components()) {
        const TypeInfo* info = c->type();
        if (!info) continue;  // made by code, not by a scene
        json cj = {{"type", info->name}};
        if (!c->enabled()) cj["enabled"] = false;
        for (const FieldInfo* f : settable_fields(*info)) {
            // Runtime state is not scene content, and a field without a getter cannot be read
            // back; the schema still lists both, with a flag.
            if (f->state || !f->get) continue;
            json v = f->get(*c);
            if (v != defaults.of(*info, *f)) cj[f->name] = std::move(v);
        }
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    if (o.child_count() > 0) {
        json kids = json::array();
        for (size_t i = 0; i < o.child_count(); ++i) kids.push_back(dump_object(*o.child(i), defaults));
        j["children"] = std::move(kids);
    }
    return j;
}

// One line with a space after each comma and colon, as people write it.
std::string one_line(const json& j) {
    // Scalars and empty containers need no spacing and end the recursion. The replace handler
    // swaps invalid UTF-8 for a replacement character, where the default would throw.
    if (!j.is_structured() || j.empty()) return j.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out = j.is_object() ? "{" : "[";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        if (j.is_object()) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
        out += one_line(*it);
    }
    return out + (j.is_object() ? "}" : "]");
}

// Keeps a value on one line when it fits and otherwise gives each element its own line, two spaces
// deeper, deciding again for each. At indent 4 and width 100, text of up to 96 bytes stays whole.
// Scalars and empty containers are never split, however long.
void format_into(const json& j, int indent, int width, std::string& out) {
    const std::string one = one_line(j);
    if (static_cast<int>(one.size()) + indent <= width || !j.is_structured() || j.empty()) {
        out += one;
        return;
    }
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (object) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
        format_into(*it, indent + 2, width, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

// Template names under templates/, as scenes spell them ("levels/Baslangic/0"), sorted.
std::vector<std::string> template_names(const std::string& content_dir) {
    std::vector<std::string> names;
    const std::filesystem::path root = std::filesystem::path(content_dir) / "templates";
    std::error_code ec;
    // The error_code forms end the walk instead of throwing, so a content folder with no templates
    // folder gives an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // templates/levels/A/0.json becomes "levels/A/0"; generic_string keeps forward slashes on
        // each platform.
        std::string rel = std::filesystem::relative(it->path(), root).replace_extension().generic_string();
        names.push_back(std::move(rel));
    }
    // Directory order is unspecified, so sorting keeps the report's order the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

// Needs `error` empty on entry, since the final result is read from it. On false, `scenes` may
// still hold usable names, which check_content goes on to check.
bool read_build_list(const std::string& content_dir, std::vector<std::string>& scenes, std::string& error) {
    const std::string path = content_dir + "/build.json";
    json doc;
    if (!SceneLoader::read_json(path, doc, error)) return false;
    // end() serves for both a document that is not an object and a missing key, so one test below
    // covers the two.
    auto list = doc.is_object() ? doc.find("scenes") : doc.end();
    if (list == doc.end() || !list->is_array()) {
        error = path + ": /scenes: expected an array of scene names";
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i].is_string()) {
            error = path + ": /scenes/" + std::to_string(i) + ": expected a scene name";
            return false;
        }
        scenes.push_back((*list)[i].get<std::string>());
        // A rejected name is dropped but the loop goes on, so the names after it are still
        // collected.
        if (std::optional<std::string> fault = SceneLoader::name_fault(scenes.back())) {
            error = path + ": /scenes/" + std::to_string(i) + ": " + *fault;
            scenes.pop_back();
        }
    }
    return error.empty();
}

// Write errors are not tested here; on stdout they stay in the stream's error flag, which
// finish_output reads.
void print(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
    std::fputc('\n', to);
}

// A static inside a function is made on the first call, so a check can be added from another
// file's static initialiser whatever order those run in.
std::vector<SceneCheck>& scene_checks() {
    static std::vector<SceneCheck> checks;
    return checks;
}

std::vector<ContentCheck>& content_checks() {
    static std::vector<ContentCheck> checks;
    return checks;
}

// Hands the status back so that a caller can report and return in one statement.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "parkade content: %s\n", message.c_str());
    return status;
}

// Output that did not reach its file (a full disk, a closed pipe) is a failure.
int finish_output() {
    // fflush catches what was still buffered, ferror what failed in an earlier write.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    return fail("cannot write the output", kExitFailure);
}

}  // namespace

ContentReport check_content(const std::string& content_dir) {
    ContentReport report;
    SceneLoader loader(content_dir);
    std::vector<std::string> scenes;
    std::string error;
    // A bad build list is recorded but does not stop the run: the names that were read, the
    // templates and the added checks still get their turn.
    if (!read_build_list(content_dir, scenes, error)) report.errors.push_back(error);
    for (const std::string& name : scenes) {
        ++report.scenes;
        auto errors = loader.check_scene_file(loader.scene_path(name));
        // Added scene checks need a built scene, so they run only for a file with no errors of its
        // own, and the scene is not built when no check is registered. They append to the same
        // list as the file's errors.
        if (errors.empty() && !scene_checks().empty()) {
            std::string load_error;
            if (auto scene = loader.build_scene(loader.scene_path(name), name, -1, load_error)) {
                for (SceneCheck check : scene_checks()) check(content_dir, name, *scene, errors);
            }
        }
        report.errors.insert(report.errors.end(), errors.begin(), errors.end());
    }
    for (const std::string& name : template_names(content_dir)) {
        ++report.templates;
        auto errors = loader.check_template(name);
        report.errors.insert(report.errors.end(), errors.begin(), errors.end());
    }
    for (ContentCheck check : content_checks()) check(content_dir, report.errors);
    // A template used by several scenes reports its own errors once.
    std::vector<std::string> unique;
    // A linear search keeps the errors in the order they were found, which a sorted set would not.
    for (std::string& e : report.errors) {
        if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(std::move(e));
    }
    report.errors = std::move(unique);
    return report;
}

void add_content_check(ContentCheck check) {
    auto& checks = content_checks();
    // Adding the same check again changes nothing, so it runs once per pass and not once per
    // registration.
    if (std::find(checks.begin(), checks.end(), check) == checks.end()) checks.push_back(check);
}

void add_scene_check(SceneCheck check) {
    auto& checks = scene_checks();
    if (std::find(checks.begin(), checks.end(), check) == checks.end()) checks.push_back(check);
}

// Optional keys appear only when they say something: a missing "unit", "max" or "state" means the
// field has none.
json registry_schema(const TypeRegistry& registry) {
    json types = json::array();
    for (const std::string& name : registry.names()) {
        const TypeInfo* info = registry.find(name);
        json fields = json::array();
        for (const FieldInfo* f : settable_fields(*info)) {
            json fj = {{"name", f->name}, {"type", f->type_label}, {"default", info->default_of(*f)}};
            if (!f->unit.empty()) fj["unit"] = f->unit;
            // An open minimum excludes its own value: a minimum of 0 is written as "above": 0 when
            // open and "min": 0 when 0 itself is allowed.
            if (f->min) fj[f->min_open ? "above" : "min"] = *f->min;
            if (f->max) fj["max"] = *f->max;
            if (!f->index_into.empty()) fj["indexInto"] = f->index_into;
            if (f->state) fj["state"] = true;
            if (!f->get) fj["readable"] = false;
            if (!f->description.empty()) fj["description"] = f->description;
            fields.push_back(std::move(fj));
        }
        json ops = json::array();
        for (const OpInfo& o : info->ops) ops.push_back({{"name", o.name}, {"arg", arg_kind_name(o.arg)}});
        json tj = {{"name", name}, {"fields", std::move(fields)}, {"operations", std::move(ops)}};
        // A type with no create function cannot be made by itself, yet it is listed with its
        // fields.
        if (!info->create) tj["abstract"] = true;
        types.push_back(std::move(tj));
    }
    return {{"types", std::move(types)}};
}

json dump_scene(const Scene& scene) {
    // One cache serves the whole scene, so a type used by many objects has its defaults worked out
    // once.
    Defaults defaults;
    json objects = json::array();
    for (const auto& r : scene.roots()) objects.push_back(dump_object(*r, defaults));
    return {{"objects", std::move(objects)}};
}

std::string format_json(const json& j, int width) {
    std::string out;
    format_into(j, 0, width, out);
    return out;
}

// Options may stand before, between or after the operands, and the last --content wins. The first
// operand is the verb; a known verb with the wrong number of operands falls through to the usage
// message at the end.
int run_content_command(const std::vector<std::string>& args) {
    std::string content_dir = "content";
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail("--content needs a folder", kExitUsage);
            // Steps over the folder as well, so it is not taken for an operand.
            content_dir = args[++i];
        } else if (args[i].starts_with("--")) {
            return fail("unknown option '" + args[i] + "' (" + kUsage + ")", kExitUsage);
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.empty()) return fail(kUsage, kExitUsage);
    const std::string& verb = operands[0];
    if (verb == "check" && operands.size() == 1) {
        const ContentReport report = check_content(content_dir);
        // Errors go to stderr, so stdout carries the summary line only when the check passes.
        for (const std::string& e : report.errors) print(stderr, e);
        if (!report.errors.empty()) {
            return fail("content check: " + std::to_string(report.errors.size()) + " error" +
                            (report.errors.size() == 1 ? "" : "s"),
                        kExitFailure);
        }
        print(stdout, "content check: " + std::to_string(report.scenes) + " scenes and " +
                          std::to_string(report.templates) + " templates, no errors");
        return finish_output();
    }
    if (verb == "schema" && operands.size() == 1) {
        print(stdout, format_json(registry_schema(TypeRegistry::global())));
        return finish_output();
    }
    if (verb == "dump" && operands.size() == 2) {
        // The name is tested before scene_path turns it into a path. A bad name is a usage error,
        // while a well-formed name whose scene does not build is a failure.
        if (std::optional<std::string> fault = SceneLoader::name_fault(operands[1])) {
            return fail("dump: " + *fault, kExitUsage);
        }
        SceneLoader loader(content_dir);
        std::string error;
        auto scene = loader.build_scene(loader.scene_path(operands[1]), operands[1], -1, error);
        if (!scene) return fail(error, kExitFailure);
        print(stdout, format_json(dump_scene(*scene)));
        return finish_output();
    }
    return fail(kUsage, kExitUsage);
}

}  // namespace engine
