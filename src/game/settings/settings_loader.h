// Present in every scene: plays or stops the scene's ambient sound as the settings say, names
// the main camera on which the screen effects and the frame-rate overlay live, and applies the
// saved texture limit, vertical sync, colour grading and overlay choices to the scene. The
// first one of a run also puts back the saved quality level, master volume, full screen and
// screen mode (QualityGovernor), so they hold before the settings screen is ever opened.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
class Camera;
class TypeRegistry;
}  // namespace engine

namespace game {

class SettingsLoader : public engine::Component {
public:
    /// The scene's ambient audio source. [Default: none]
    engine::Handle<engine::AudioSource> AmbiantSound;
    /// The camera carrying the screen effects; empty finds the camera tagged "MainCamera". [Default: none]
    engine::Handle<engine::Camera> mainCamera;

    void start() override;

    // `mainCamera`, looked up by the tag first if it is still empty (so a settings screen that
    // starts before this component finds it too).
    engine::Camera* main_camera();
    // Plays the ambient source when "AmbientSound" holds 3, else stops it.
    void apply_ambient_sound();
};

void register_settings_loader(engine::TypeRegistry& reg);

}  // namespace game
