// Button handlers of menus and pause panels that change scene: retry, back to the main menu,
// level choice, restart from the start-up scene, and the start-up/first scene switch. All are
// plain changes: the new scene replaces the current one at the end of the frame.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Retry button: the active scene again, by its name.
class bolumTekrar : public engine::Component {
public:
    void RestartGame();
};

// Back to the main menu, by build index or by scene name.
class anamenuDon : public engine::Component {
public:
    void NextLevelButton(int index);
    void NextLevelButton(const std::string& levelName);
};

// Level choice button of a menu: the named scene.
class levelsecim : public engine::Component {
public:
    void NextLevelButton(const std::string& levelName);
};

// Back to the start-up scene (build index 0).
class sahneyiYenile : public engine::Component {
public:
    void sahneYenile();
};

// Switches between the start-up scene and the first scene; logs the "HELLO" text at start.
class SceneUI : public engine::Component {
public:
    void start() override;
    // Build index 1 from the start-up scene (index 0), index 0 from anywhere else.
    void SwitchScene();
};

void register_scene_buttons(engine::TypeRegistry& reg);

}  // namespace game
