// A small garage: a wallet with its labels and offer windows, a shop with two rims, a car
// template with rim groups, and the rim panel; scenes and templates written inline.
#pragma once

#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/widgets.h"
#include "tests/game/progression/progression_fixture.h"

namespace game::test {

class GarageTest : public ProgressionTest {
protected:
    void write_template(const std::string& name, const std::string& json) {
        std::ofstream(dir + "/templates/" + name + ".json") << json;
    }
    std::string text(const std::string& path) const { return component<engine::Text>(path)->text; }

    // Wallet "Wallet" with labels "Coins" / "Gems" and hidden offer windows "Offer" / "OfferG".
    static std::string wallet_objects() {
        return R"({"name": "Coins", "components": [{"type": "Text"}]},
                  {"name": "Gems", "components": [{"type": "Text"}]},
                  {"name": "Offer", "active": false}, {"name": "OfferG", "active": false},
                  {"name": "Wallet", "components": [{"type": "T_Money", "totalMoneyText": "Coins",
                   "gercekMoneyText": "Gems", "showOfferWindow": "Offer", "showOfferWindowG": "OfferG"}]})";
    }
};

}  // namespace game::test
