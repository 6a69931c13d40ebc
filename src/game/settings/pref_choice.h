// A toggle or drop-down list of the settings screen that is one saved option (player_options.h):
// it shows the saved value (or the option's default) when the screen opens, and each change is
// written at once as one transaction. A write that fails puts the widget back to the value the
// store still holds, so the screen never shows a choice that was not kept.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PrefChoice : public engine::Component {
public:
    /// The saved option: a key of player_options.h ("ColourBlind", "TextSize" ...). [Default: ""]
    std::string key;

    void start() override;
    // Saves `value` under the key and applies it; false (and the widget shows the kept value)
    // when the store refused it.
    bool choose(int value);

private:
    void show(int value);
};

// Applies the options that act on the running game at once (the text size of the interface).
void apply_player_options(engine::Engine& eng);

void register_pref_choice(engine::TypeRegistry& reg);

}  // namespace game
