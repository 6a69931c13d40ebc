// Builds scenes and template copies from the JSON files under content/.
// See docs/scene-format.md. A load is all or nothing: the first error (file name and JSON
// path) is returned and nothing that was built is kept. The check functions go on past the
// first error and report them all (`parkade content check`).
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class SceneLoader {
public:
    explicit SceneLoader(std::string content_dir);

    const std::string& content_dir() const { return content_dir_; }
    // Why `name` cannot name a scene or template file, or nothing: names are relative paths
    // inside content/ ("levels/3/2"), never absolute, never with a ".." or "." part, a
    // backslash or a control character, so no content file reaches a file outside it.
    static std::optional<std::string> name_fault(std::string_view name);
    std::string scene_path(std::string_view name) const;
    std::string template_path(std::string_view name) const;

    // Reads a JSON file with a nesting limit. False with "FILE: reason" in `error`.
    static bool read_json(const std::string& path, nlohmann::json& out, std::string& error);
    static bool parse_json(const std::string& text, const std::string& file, nlohmann::json& out, std::string& error);

    // A complete scene, not yet live. nullptr with `error` set on failure.
    std::unique_ptr<Scene> build_scene(const std::string& path, std::string name, int build_index, std::string& error);
    std::unique_ptr<Scene> build_scene_from_json(const nlohmann::json& doc, const std::string& file, std::string name,
                                                 int build_index, std::string& error);
    // A copy of a template, not yet live; absolute references ("/Path") resolve in `context`.
    std::unique_ptr<SceneObject> build_template(std::string_view name, Scene* context, std::string& error);

    // Every error of a scene file, not just the first; empty when it loads.
    std::vector<std::string> check_scene_file(const std::string& path);
    // Every error of a template built on its own. Its references out of itself ("/HUD/...",
    // "../Manager") are left to the scenes that place it; a template marked "partial" (its
    // instances add parts it names) is left to its instances.
    std::vector<std::string> check_template(std::string_view name);

    // The parsed template file, read once per loader (the builder keeps pointers into it).
    const nlohmann::json* template_json(std::string_view name, std::string& error);
    // Parameter values by name ("pack" -> "2", "index" -> 3), as an instance's "with" gives
    // them: strings, numbers or booleans.
    using Parameters = std::map<std::string, nlohmann::json, std::less<>>;
    // The template with its parameters put in: a string that is just "${name}" becomes the
    // value itself (so a number stays a number), and "${name}" inside a longer string or a key
    // becomes the value's text; values are the instance's or the template's defaults. A
    // template that declares no parameters is the file as it is. Each set of values is built
    // once per loader. nullptr with `error` set when `with` names a parameter the template
    // does not declare or gives one a value of another kind than its default, or the template
    // spells one it does not declare.
    const nlohmann::json* template_json(std::string_view name, const Parameters& with, std::string& error);

    static constexpr int kMaxDepth = 64;

private:
    // With `collect` the build goes on after an error and gathers them all; the scene is
    // returned only when there were none.
    std::unique_ptr<Scene> build_scene_checked(const nlohmann::json& doc, const std::string& file, std::string name,
                                               int build_index, bool collect, std::vector<std::string>& errors);
    std::map<std::string, nlohmann::json, std::less<>> templates_;
    std::map<std::string, nlohmann::json, std::less<>> instances_;  // by name and parameter values
    std::string content_dir_;
};

}  // namespace engine
