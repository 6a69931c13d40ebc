// The unsuffixed pack's time-limit clock: a component of its own beside the level manager,
// with unpadded digits ("2:5") and a failure handed to that manager when it runs out.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class TimeDown : public engine::Component {
public:
    /// The clock label. [Default: none]
    engine::Handle<engine::Text> _text;
    /// Seconds part; a minute boundary refills it with 59. [Units: s] [Default: 59]
    float seconds = 59.0f;
    /// Whole minutes. [Limit: >= 0] [Default: 0]
    float minutes = 0.0f;

    void update() override;

    // The clock has run out (or the level was scored) and no longer runs.
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

void register_time_down(engine::TypeRegistry& reg);

}  // namespace game
