/*
 * Picks a language, loads its table and answers text lookups from it. load() tries candidate
 * languages in order and hands each existing file to load_table(), which swaps the table in only
 * once the whole file has parsed. set_language() stores a choice and reloads through the folder
 * that load() remembered. Engines without a localization service of their own share one
 * process-wide table.
 */
#include "engine/kit/localization.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"

namespace engine {

namespace {
// Built on first use and kept until the process ends, so a language loaded through one engine
// shows in every other that falls back to it.
Localization& process_table() {
    static Localization table;
    return table;
}
}  // namespace

Localization& Engine::localization() const {
    return services_.localization ? *services_.localization : process_table();
}

bool Localization::valid_language(std::string_view language) {
    // Also keeps the name from reaching outside the localisation folder ("../x").
    if (language.size() < 2 || language.size() > 3) return false;
    // "en" and "tur" pass; "EN", "e1" and "en-US" do not.
    for (char c : language) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

std::vector<std::string> Localization::system_languages() {
    std::vector<std::string> out;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null, and the whole list is released
        // with a single SDL_free.
        for (SDL_Locale* l = locales; l->language; ++l) {
            std::string lang = l->language;
            // tolower is undefined for negative values, hence the cast to unsigned char first.
            for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back(std::move(lang));
        }
        SDL_free(locales);
    }
    return out;
}

bool Localization::load_table(const std::string& path, std::string& error) {
    nlohmann::json doc;
    if (!SceneLoader::read_json(path, doc, error)) return false;
    if (!doc.is_object()) {
        error = path + ": expected an object of key → text";
        return false;
    }
    // Filled on the side, so a bad entry halfway through leaves the current texts untouched.
    std::unordered_map<std::string, std::string> table;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            error = path + ": /" + it.key() + ": expected a text, got " + std::string(it.value().type_name());
            return false;
        }
        table.emplace(it.key(), it.value().get<std::string>());
    }
    table_ = std::move(table);
    // A key missing from the new table is logged again, even if the old one lacked it too.
    reported_missing_.clear();
    return true;
}

bool Localization::load(const std::string& content_dir) {
    content_dir_ = content_dir;
    std::vector<std::string> candidates;
    if (!chosen_.empty()) {
        candidates.push_back(chosen_);
    } else {
        for (std::string& l : system_languages()) {
            if (valid_language(l)) candidates.push_back(std::move(l));
        }
    }
    // English is the last resort for a chosen language as well: with "de" chosen but no de.json,
    // "en" loads and becomes active_, while chosen_ stays "de".
    candidates.emplace_back("en");
    for (const std::string& lang : candidates) {
        const std::string path = content_dir + "/localization/" + lang + ".json";
        std::error_code ec;
        // An absent table is skipped silently; one that exists but fails to load is logged before
        // the next candidate is tried.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string error;
        if (!load_table(path, error)) {
            log::error(error);
            continue;
        }
        active_ = lang;
        return true;
    }
    log::error(content_dir + "/localization: no language table could be loaded");
    return false;
}

bool Localization::set_language(std::string language) {
    if (!valid_language(language)) {
        log::warning("localisation: '" + language + "' is not a language code");
        return false;
    }
    chosen_ = std::move(language);
    // Before the first load() the choice is only stored, and that counts as success.
    return content_dir_.empty() || load(content_dir_);
}

std::string Localization::text(std::string_view key) const {
    if (auto it = table_.find(std::string(key)); it != table_.end()) return it->second;
    // Each missing key is logged once per loaded table, so a label that is read every frame does
    // not flood the log.
    if (reported_missing_.find(key) == reported_missing_.end()) {
        reported_missing_.emplace(key);
        log::debug("localisation: no text for '" + std::string(key) + "' in '" + active_ + "'");
    }
    return std::string(key);
}

}  // namespace engine
