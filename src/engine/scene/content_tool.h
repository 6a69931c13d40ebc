// The content tools behind `parkade content check|schema|dump`: every scene and template
// checked with every error reported, the type registry described as JSON, and a loaded scene
// written back as scene JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class TypeRegistry;

struct ContentReport {
    int scenes = 0;                   // scene files of build.json that were checked
    int templates = 0;                // template files under templates/ that were checked
    std::vector<std::string> errors;  // "FILE: /json/path: what", every one found
};

// Loads every scene of build.json and builds every template on its own, going on past errors.
// Every scene that loads also goes through the checks that modules above this one add.
ContentReport check_content(const std::string& content_dir);

// A check of one loaded scene (`scene` is its build-list name) that appends one-line errors;
// the navigation module adds one for stale mesh caches. Adding the same check twice keeps one.
using SceneCheck = void (*)(const std::string& content_dir, const std::string& scene, const Scene& loaded,
                            std::vector<std::string>& errors);
void add_scene_check(SceneCheck check);

// A check of content files that are not scenes (adverts, input axes, localisation, images),
// added by the module that reads them; it appends one-line errors.
using ContentCheck = void (*)(const std::string& content_dir, std::vector<std::string>& errors);
void add_content_check(ContentCheck check);

// Every registered type: fields (name, type, default, unit, range, index list, state) and
// operations (name, argument kind).
nlohmann::json registry_schema(const TypeRegistry& registry);

// The scene as a scene file: every object with its transform and components, and every field
// that differs from its type's default (state fields left out). Loading it gives the same
// objects and field values.
nlohmann::json dump_scene(const Scene& scene);

// JSON laid out for people: a value that fits in `width` columns stays on one line.
std::string format_json(const nlohmann::json& j, int width = 100);

// `parkade content ...` (arguments after "content"); the exit status.
int run_content_command(const std::vector<std::string>& args);

}  // namespace engine
