/*
 * Turns preference values into text and back, and vets keys, without touching the store. Number
 * parsing goes through one strict helper that writes its result only on success. The key check and
 * the printing of stored strings share one UTF-8 decoder, so both agree on what counts as a valid
 * or a control character. None of the functions keeps state, so they can be called in any order.
 */
#include "engine/prefs/pref_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

// Indexed by PrefType, which is also the index of the type in PrefEntry::value.
// Long enough for any key the game builds (pack, level and part names), short enough to print.
constexpr std::size_t kMaxKeyBytes = 255;

// Entries must stay in PrefType order, because the enum is cast to an index and back. The assert
// catches a missing or extra name, not a swapped one.
constexpr std::string_view kTypeNames[] = {"int", "float", "string"};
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
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 with ptr at the
    // x and is refused here. "2147483648" fails through ec as out of range for int32_t. `out`
    // keeps its old value on failure.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return false;
    out = value;
    return true;
}

// Length of the well-formed UTF-8 sequence at the start of `s` (no overlong forms, no
// surrogates, nothing past U+10FFFF) with its code point in `code`, or 0.
std::size_t decode_utf8(std::string_view s, uint32_t& code) {
    // Reads s[0] unchecked, so callers pass at least one byte.
    const auto lead = static_cast<unsigned char>(s[0]);
    code = lead;
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || length > s.size()) return 0;
    // The shift leaves just the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for lengths 2, 3
    // and 4. For C3 A9 that gives 3, then 3 << 6 | 0x29 = 0xE9.
    code = lead & (0x7fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = code << 6 | (next & 0x3f);
    }
    // Smallest code point that needs each length; C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    constexpr uint32_t kFirstOf[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kFirstOf[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    return length;
}

// C0 controls, DEL and the C1 controls (which some terminals also take as escapes).
bool is_control(uint32_t code) {
    return code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0);
}

}  // namespace

std::string printable_key(std::string_view key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : key) {
        const auto b = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so the closing quote and each \x stay
        // unambiguous.
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out + "\"";
}

std::string printable_value(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const std::size_t length = decode_utf8(text.substr(i), code);
        // The backslash is escaped so that a value holding the four characters \x09 prints as
        // \x5cx09 and cannot be mistaken for a real tab.
        if (length != 0 && !is_control(code) && code != '\\') {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // Byte by byte: an escaped C1 control shows both of its bytes, a stray byte itself.
        for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        // An undecodable byte has length 0 but must still advance by one, or the loop would not
        // end.
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::optional<std::string> pref_key_fault(std::string_view key) {
    if (key.empty()) return "the key is empty";
    if (key.size() > kMaxKeyBytes) return "the key is longer than " + std::to_string(kMaxKeyBytes) + " bytes";
    for (std::size_t i = 0; i < key.size();) {
        uint32_t code = 0;
        const std::size_t length = decode_utf8(key.substr(i), code);
        // Checked before is_control, since `code` means nothing when decoding failed.
        if (length == 0) return "the key is not valid UTF-8";
        if (is_control(code)) return "the key holds a control character";
        i += length;
    }
    return std::nullopt;
}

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
    // from_chars accepts "inf" and "nan", hence the finite check; the local value keeps them out
    // of `out`.
    if (!parse_whole(text, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string format_pref_float(float value) {
    char buffer[32];
    // Without a precision, to_chars gives the shortest round-trip form, which fits well within 32
    // bytes. It writes no terminating zero, so result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_pref_value(const PrefEntry& entry) {
    struct Formatter {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return format_pref_float(v); }
        // Strings come back raw; escaping for a terminal is printable_value's job.
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Formatter{}, entry.value);
}

}  // namespace engine
