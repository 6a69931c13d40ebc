/*
 * Checks web addresses against a strict allow-list and hands the accepted ones to the system
 * browser. open_url runs is_openable_url first, so a refused address reaches neither SDL nor a
 * replacement opener. The replacement lives in one function-local static that set_url_opener
 * writes and open_url reads; while it is empty, SDL_OpenURL does the work. Refusals and SDL
 * failures are logged and come back as false.
 */
#include "engine/platform/platform.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::platform {
namespace {

// Longer addresses are not store pages or links a menu would carry.
constexpr size_t kMaxUrlLength = 2048;

// Built on first call, so it can be used during static initialisation. The reference lets the same
// function serve for reading and replacing.
std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> f;
    return f;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// The address as it may appear in a log line: control characters shown as '?'.
std::string printable(std::string_view url) {
    std::string s(url.substr(0, 200));
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    if (url.size() > 200) s += "...";
    return s;
}

}  // namespace

bool is_openable_url(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;  // spaces, control characters, non-ASCII
    }
    std::string_view rest;
    if (starts_with_ci(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_ci(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        authority = authority.substr(0, colon);
    }
    // A host name: dot-separated labels, none empty, none starting or ending with '-'.
    if (authority.empty() || authority.front() == '.' || authority.back() == '.') return false;
    size_t label_start = 0;
    // The loop runs one past the last character so that the end closes the final label as a dot
    // would. In "a..b" the second dot closes an empty label and the address is refused.
    for (size_t i = 0; i <= authority.size(); ++i) {
        if (i == authority.size() || authority[i] == '.') {
            const std::string_view label = authority.substr(label_start, i - label_start);
            if (label.empty() || label.front() == '-' || label.back() == '-') return false;
            label_start = i + 1;
        } else if (!host_char(authority[i])) {
            return false;  // '@' (user info), '[' and anything else
        }
    }
    return true;
}

bool open_url(std::string_view url) {
    if (!is_openable_url(url)) {
        log::warning("refused to open address '" + printable(url) + "'");
        return false;
    }
    // A string_view need not end in a null byte, and SDL needs a C string.
    const std::string address(url);
    if (opener()) return opener()(address);
    if (SDL_OpenURL(address.c_str()) != 0) {
        log::warning("could not open address '" + address + "': " + SDL_GetError());
        return false;
    }
    return true;
}

void set_url_opener(std::function<bool(const std::string&)> f) {
    opener() = std::move(f);
}

}  // namespace engine::platform
