/*
 * Registers the kit's component types with the type registry and adds a check of the settings
 * files that sit beside the scenes. The registration gives each component its scene name and maps
 * field names to members, with units and lower bounds where they matter. The check runs each file
 * through its own loader and collects the error texts in the caller's list, so one broken file
 * does not hide the next.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/input/axis_config.h"
#include "engine/kit/ads/ad_settings.h"
#include "engine/kit/color_grading.h"
#include "engine/kit/driving_kit_types.h"
#include "engine/kit/localization.h"
#include "engine/kit/walk_bob.h"
#include "engine/scene/content_tool.h"

namespace engine {

namespace {

// The files the game reads beside its scenes, each as the game reads it at start.
void check_settings_files(const std::string& content_dir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    // The error_code overloads do not throw: a path that cannot be examined reads as absent, and
    // an absent file is no error here.
    std::error_code ec;
    std::string error;
    if (fs::exists(content_dir + "/ads.json", ec)) {
        ads::AdSettings settings;
        if (!ads::load_ad_settings(content_dir + "/ads.json", settings, error)) errors.push_back(error);
    }
    AxisConfig axes;
    if (fs::exists(content_dir + "/input.json", ec) && !AxisConfig::load(content_dir + "/input.json", axes, error)) {
        errors.push_back(error);
    }
    std::vector<std::string> tables;
    // A missing folder sets ec, so the loop ends at once and no table is checked.
    for (auto it = fs::directory_iterator(content_dir + "/localization", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().extension() == ".json") tables.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting keeps the errors in the same order on every machine.
    std::sort(tables.begin(), tables.end());
    for (const std::string& table : tables) {
        // A fresh object per table; load_table stops at its first fault, so a file adds at most
        // one error.
        Localization texts;
        if (!texts.load_table(table, error)) errors.push_back(error);
    }
}

}  // namespace

void register_kit_types(TypeRegistry& reg) {
    add_content_check(&check_settings_files);
    kit::register_driving_kit_types(reg);
    // Scene name "ColorGrading"; the settings screen switches it on the main camera.
    reg.add<kit::ColorGrading>("ColorGrading")
        .field("exposure", &kit::ColorGrading::exposure)
        .field("contrast", &kit::ColorGrading::contrast)
        .field("saturation", &kit::ColorGrading::saturation)
        .field("colorFilter", &kit::ColorGrading::colorFilter)
        .field("gamma", &kit::ColorGrading::gamma);
    // The bound on stride keeps it above zero, while lift and rock may be exactly 0.
    reg.add<kit::WalkBob>("WalkBob")
        .field("figure", &kit::WalkBob::figure)
        .field("stride", &kit::WalkBob::stride)
        .unit("m")
        .at_least(0.001)
        .field("lift", &kit::WalkBob::lift)
        .unit("m")
        .at_least(0)
        .field("rock", &kit::WalkBob::rock)
        .unit("deg")
        .at_least(0);
}

}  // namespace engine
