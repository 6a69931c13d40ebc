/*
 * Turns preference values into text and back. Both number parsers share parse_whole, which leaves
 * the caller's variable untouched unless the whole text was used, and the formatters choose the
 * text form from the alternative held in the entry's variant. Type names are looked up by position
 * in one table.
 */
#include "engine/prefs/pref_text.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

// Indexed by PrefType, which is also the index of the type in PrefEntry::value.
constexpr std::string_view kTypeNames[] = {"int", "float", "string"};
// This compares counts alone; reordering the variant would still compile and could give values the
// wrong tag.
static_assert(std::size(kTypeNames) == std::variant_size_v<decltype(PrefEntry::value)>);

template <typename T>
bool parse_whole(std::string_view text, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(text.data(), end, value, std::chars_format::general);
    } else {
        result = std::from_chars(text.data(), end, value);
    }
    // from_chars stops at the first character it cannot use: for "12x" it yields 12 with ptr at
    // the x, so the test against end refuses it.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return false;
    out = value;
    return true;
}

}  // namespace

std::string_view pref_type_name(PrefType type) {
    return kTypeNames[static_cast<int>(type)];
}

std::optional<PrefType> pref_type_from_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
        if (kTypeNames[i] == name) return static_cast<PrefType>(i);
    }
    return std::nullopt;
}

bool parse_pref_int(std::string_view text, int32_t& out) {
    return parse_whole(text, out);
}

bool parse_pref_float(std::string_view text, float& out) {
    float value = 0.0f;
    if (!parse_whole(text, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string format_pref_float(float value) {
    // A float needs at most nine significant digits plus sign, point and exponent, so 32
    // characters hold it.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_pref_value(const PrefEntry& entry) {
    struct Formatter {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return format_pref_float(v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Formatter{}, entry.value);
}

}  // namespace engine
