// Buttons that open web addresses in the system browser. Every address goes through the
// platform's opener, which accepts only http and https addresses.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Opens one configured address (the first-game link of the menus).
class ilkOyunLink : public engine::Component {
public:
    /// Web address to open. [Default: "" (the button does nothing)]
    std::string Url;

    void Open();
};

// The rate button and its two siblings.
class rateButtonCode : public engine::Component {
public:
    /// The game's own store page, opened by Rate. [Default: the Parkade store page]
    std::string storeUrl = "https://play.google.com/store/apps/details?id=com.parkade.game";

    void Rate();
    // No page is configured for these: they do nothing.
    void MoreGames();
    void Feedback();
};

// Asks the platform to open `url`; an empty address (no page configured) opens nothing.
// True when the platform accepted the address.
bool open_link(const std::string& url);

void register_links(engine::TypeRegistry& reg);

}  // namespace game
