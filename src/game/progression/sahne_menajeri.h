// Menu progress screen: a menu button starts a background load of a named scene; the panel
// shows the bar and "N%" until the new scene takes over (0% to 90% while loading).
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class Slider;
class Text;
class TypeRegistry;
struct AsyncLoad;
}  // namespace engine

namespace game {

class sahneMenajeri : public engine::Component {
public:
    /// Progress panel, hidden at creation and shown while loading. [Default: none]
    engine::ObjectRef progressPanel;
    /// Progress bar, 0 to 1. [Default: none]
    engine::Handle<engine::Slider> progressBar;
    /// Percentage label ("30%"). [Default: none]
    engine::Handle<engine::Text> progressValue;
    /// The button that started the load; its object is hidden while loading. [Default: none]
    engine::Handle<engine::Button> buttonn;

    void awake() override;

    void LoadLevel(const std::string& levelName);

private:
    engine::Routine show_progress(std::shared_ptr<engine::AsyncLoad> load);
    void show(float progress);
};

void register_sahne_menajeri(engine::TypeRegistry& reg);

}  // namespace game
