// The pause menu: opening it shows the menu and stops game time; resuming hides it and runs
// the game at normal speed again.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::kit {

class PauseMenu : public Component {
public:
    /// The menu panel shown while paused.
    ObjectRef menu;
    /// Objects hidden while the menu is open (the on-screen driving controls); optional.
    std::vector<ObjectRef> hideWhileOpen;

    void open();
    void resume();
    void toggle();
    bool is_open() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace engine::kit
