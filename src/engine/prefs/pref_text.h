// Text forms of preference values shared by the JSON files and `parkade prefs`:
// the type tags ("int", "float", "string") and number parsing/printing that round-trips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_store.h"

namespace engine {

std::string_view pref_type_name(PrefType type);

// Why `key` cannot name a preference, or nothing when it can: a key is 1 to 255 bytes of
// valid UTF-8 with no control characters, so every key exports as JSON and prints as it is.
std::optional<std::string> pref_key_fault(std::string_view key);
// `key` in double quotes with every byte that is not printable ASCII as \xNN: safe in a log
// line or on a terminal whatever the key holds.
std::string printable_key(std::string_view key);
// A stored string as `parkade prefs get` and `list` print it: valid UTF-8 as it is, but every
// control character (tab and newline included, which would break a list line), a backslash
// and every byte that is not UTF-8 as \xNN, so no value can move the cursor, recolour the
// terminal or pass for another line.
std::string printable_value(std::string_view text);
std::optional<PrefType> pref_type_from_name(std::string_view name);

// The whole text must be a number in range; no spaces, no trailing characters.
bool parse_pref_int(std::string_view text, int32_t& out);
// Finite floats only: "inf", "nan" and values beyond the float range are refused.
bool parse_pref_float(std::string_view text, float& out);

// Shortest text that reads back as exactly the same float ("0.1", "-0", "1e+38").
std::string format_pref_float(float value);
std::string format_pref_value(const PrefEntry& entry);

}  // namespace engine
