// The localisation lookup: the text of a key in the current language.
//
// Tables are content/localization/<lang>.json, one flat object of key → text. A key the table
// lacks reads as the key itself, so a missing translation shows up on screen instead of an
// empty label.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Localization {
public:
    // Reads the table of the current language from `content_dir`/localization/. The language
    // is the one set, else the system's preferred one that has a table, else "en". False
    // (logged) when no table loads; the previous table then stays.
    bool load(const std::string& content_dir);
    // Parses one table (tests, tools). False with "FILE: reason" in `error`.
    bool load_table(const std::string& path, std::string& error);

    // Switches language ("en", "tr"; 2 or 3 lower-case letters, anything else is refused
    // and logged). Reloads at once when a content folder was loaded before.
    bool set_language(std::string language);
    // The language of the loaded table ("en" before any load).
    const std::string& language() const { return active_; }

    std::string text(std::string_view key) const;
    bool has(std::string_view key) const { return table_.find(std::string(key)) != table_.end(); }

    // The system's preferred languages, most preferred first ("tr", "en" ...).
    static std::vector<std::string> system_languages();
    static bool valid_language(std::string_view language);

private:
    std::string chosen_;  // empty: not chosen, follow the system
    std::string active_ = "en";
    std::string content_dir_;
    std::unordered_map<std::string, std::string> table_;
    mutable std::set<std::string, std::less<>> reported_missing_;
};

}  // namespace engine
