// Build-index progress screen: a button starts a background load of a scene by build index;
// the bar is scaled so it is full when loading ends (the engine reports 0.9 then).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Slider;
class TypeRegistry;
struct AsyncLoad;
}  // namespace engine

namespace game {

class levelYuklemeEkrani : public engine::Component {
public:
    /// Loading screen shown once the load has started. [Default: none]
    engine::ObjectRef loadingScreen;
    /// Progress bar, 0 to 1; full at the engine's 0.9. [Default: none]
    engine::Handle<engine::Slider> slider;

    void LoadLevel(int sceneIndex);

    // Bar value for a load progress: progress / 0.9, clamped to 0..1.
    static float bar_value(float progress);

private:
    engine::Routine show_progress(std::shared_ptr<engine::AsyncLoad> load);
};

void register_level_yukleme_ekrani(engine::TypeRegistry& reg);

}  // namespace game
