// Main-menu buttons: a scene by name behind a static loading cover, and quit.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MainMenu : public engine::Component {
public:
    /// Static loading cover shown while the next scene is built. [Default: none]
    engine::ObjectRef Loading;

    void LoadLevel(const std::string& name);
    void Exit();
};

void register_main_menu(engine::TypeRegistry& reg);

}  // namespace game
