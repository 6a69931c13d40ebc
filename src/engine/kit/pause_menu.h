// The pause menu: opening it shows the menu and stops game time; resuming hides it and runs
// the game at normal speed again. On desktop, Escape and P open and close it and the game
// pauses itself when the window loses focus; none of that while a blocking menu (the result
// or failure menu) is up.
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
    /// Escape and P toggle the menu. [Default: false]
    bool keyboardToggle = false;
    /// The menu opens when the game window loses focus. [Default: false]
    bool pauseOnFocusLoss = false;
    /// While any of these is shown, neither the keys nor a focus loss open the menu. [Default: none]
    std::vector<ObjectRef> blockedBy;

    void update() override;

    void open();
    void resume();
    void toggle();
    bool is_open() const { return open_; }

private:
    bool blocked() const;
    bool open_ = false;
};

}  // namespace engine::kit
