/*
 * Reads the ad settings from a JSON file over the values the caller passes in. Each small reader
 * checks one key and treats an absent one as success, and load_ad_settings chains them so that the
 * first bad value stops the reading and supplies the reason. The caller's settings change only
 * when the whole file is good.
 */
#include "engine/kit/ads/ad_settings.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/scene_loader.h"

namespace engine::ads {
namespace {

using json = nlohmann::json;

// Like the other readers, leaves out untouched when the key is absent or has the wrong type; only
// the second case fails and sets why.
bool read_string(const json& obj, const char* key, std::string& out, std::string& why) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_string()) {
        why = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = obj[key].get<std::string>();
    return true;
}

// Rejects anything that is not a finite number within lo and hi. A load_delay of 75 gives:
// "load_delay" must be a number from 0 to 60.
bool read_float(const json& obj, const char* key, float lo, float hi, float& out, std::string& why) {
    if (!obj.contains(key)) return true;
    const json& v = obj[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
        std::ostringstream text;
        text << '"' << key << "\" must be a number from " << lo << " to " << hi;
        why = text.str();
        return false;
    }
    out = v.get<float>();
    return true;
}

bool read_bool(const json& obj, const char* key, bool& out, std::string& why) {
    if (!obj.contains(key)) return true;
    if (!obj[key].is_boolean()) {
        why = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = obj[key].get<bool>();
    return true;
}

// Ids are read one by one, so an object naming only "banner" keeps the other three as they were.
bool read_ids(const json& obj, const char* key, AdUnitIds& out, std::string& why) {
    if (!obj.contains(key)) return true;
    const json& ids = obj[key];
    if (!ids.is_object()) {
        why = std::string("\"") + key + "\" must be an object";
        return false;
    }
    return read_string(ids, "app", out.app, why) && read_string(ids, "rewarded", out.rewarded, why) &&
           read_string(ids, "banner", out.banner, why) && read_string(ids, "interstitial", out.interstitial, why);
}

}  // namespace

bool load_ad_settings(const std::string& file, AdSettings& out, std::string& error) {
    std::error_code ec;
    // A missing file counts as success and leaves out as the caller set it. The error code form of
    // exists does not throw.
    if (!std::filesystem::exists(file, ec)) return true;
    json doc;
    if (!SceneLoader::read_json(file, doc, error)) return false;
    std::string why;
    // Work goes on in a copy, so a file that fails halfway leaves no mixture of old and new
    // values.
    AdSettings s = out;
    bool ok = doc.is_object();
    if (!ok) why = "expected an object of settings";
    // Each && stops at the first failure, so why describes that one.
    ok = ok && read_ids(doc, "ad_unit_ids", s.game, why) && read_ids(doc, "ad_unit_test_ids", s.test, why) &&
         read_string(doc, "game_id", s.game_id, why) &&
         read_string(doc, "placeholder_game_id", s.placeholder_game_id, why) &&
         read_string(doc, "rewarded_placement", s.rewarded_placement, why) &&
         read_string(doc, "banner_placement", s.banner_placement, why) &&
         read_string(doc, "interstitial_placement", s.interstitial_placement, why) &&
         read_bool(doc, "test_mode", s.test_mode, why) && read_float(doc, "load_delay", 0, 60, s.load_delay, why) &&
         read_bool(doc, "fill", s.fill, why) && read_bool(doc, "interstitials", s.interstitials, why) &&
         read_bool(doc, "banners", s.banners, why) &&
         read_float(doc, "video_seconds", 0.1f, 120, s.video_seconds, why) &&
         read_float(doc, "skip_after", 0, 120, s.skip_after, why) && read_string(doc, "viewer", s.viewer, why);
    // The match is exact and case-sensitive, because the simulated networks compare the same
    // words.
    if (ok && s.viewer != "watch" && s.viewer != "finish" && s.viewer != "close" && s.viewer != "skip") {
        ok = false;
        why = "\"viewer\" must be \"watch\", \"finish\", \"close\" or \"skip\"";
    }
    if (!ok) {
        error = file + ": " + why;
        return false;
    }
    out = std::move(s);
    return true;
}

}  // namespace engine::ads
