/*
 * Button handlers hand their configured address to open_link, the single gateway to the platform's
 * opener. They ignore its result, so a refused address changes nothing in the component.
 */
#include "game/progression/links.h"

#include "engine/core/field_codec.h"
#include "engine/platform/platform.h"

namespace game {

bool open_link(const std::string& url) {
    // The empty case ends here, so the platform is not called for a button without an address.
    if (url.empty()) return false;
    return engine::platform::open_url(url);
}

void ilkOyunLink::Open() {
    open_link(Url);
}

void rateButtonCode::Rate() {
    open_link(storeUrl);
}
void rateButtonCode::MoreGames() {
    open_link("");
}
void rateButtonCode::Feedback() {
    open_link("");
}

void register_links(engine::TypeRegistry& reg) {
    reg.add<ilkOyunLink>("ilkOyunLink").field("Url", &ilkOyunLink::Url).op("Open", &ilkOyunLink::Open);
    reg.add<rateButtonCode>("rateButtonCode")
        .field("storeUrl", &rateButtonCode::storeUrl)
        .op("Rate", &rateButtonCode::Rate)
        .op("MoreGames", &rateButtonCode::MoreGames)
        .op("Feedback", &rateButtonCode::Feedback);
}

}  // namespace game
