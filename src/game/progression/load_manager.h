// Start-up loader: the start-up scene (build index 0) loads build index 1 in the background
// and shows the raw progress (up to 0.9) on its bar.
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

class loadManager : public engine::Component {
public:
    /// Progress bar, 0 to 1 (reaches 0.9 before the switch). [Default: none]
    engine::Handle<engine::Slider> progressBar;

    void start() override;

private:
    engine::Routine show_progress(std::shared_ptr<engine::AsyncLoad> load);
};

void register_load_manager(engine::TypeRegistry& reg);

}  // namespace game
