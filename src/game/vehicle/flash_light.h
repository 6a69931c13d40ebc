// Guidance indicators: the car's left or right indicator blinks on the side of its current
// target (the next checkpoint), whichever lamp is nearer to it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/game_state/guidance.h"

namespace engine {
class Light;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class FlashLight : public engine::Component, public Guidance {
public:
    /// Indicator lamps: 0 is the left one, 1 the right one. A coupled trailer replaces them
    /// with its own. [Default: none]
    std::vector<engine::Handle<engine::Light>> flashLights;
    /// Distances of the two lamps to the target. [Units: m] [State]
    float distanceRight = 0.0f;
    float distanceLeft = 0.0f;
    /// Where the two lamps were after the first frame (kept when the lamps are replaced). [State]
    engine::ObjectRef tLeft;
    engine::ObjectRef tRight;
    /// The point to guide towards; none keeps both lamps as they are. [Default: none]
    engine::ObjectRef tTarget;
    /// Half a blink: seconds the lamp stays dark, then lit. [Units: s] [Limit: > 0] [Default: 0.47]
    float flashTime = 0.47f;
    /// Guidance switched on. [Default: false]
    bool isActive = false;
    /// Which side is blinking. [State]
    bool fRight = false;
    bool fLeft = false;

    void awake() override;
    void update() override;

    void SetTarget(engine::SceneObject* newTarget) override;
    void set_guiding(bool on) override { isActive = on; }

private:
    engine::Routine CaptureLamps();
    engine::Routine FlashRight();
    engine::Routine FlashLeft();
    engine::Routine Blink(int lamp);
    void set_intensity(int lamp, float intensity);
    void stop_sides();

    engine::RoutineHandle right_;
    engine::RoutineHandle left_;
    bool cancelled_ = false;  // the target was at the middle last frame
};

// Registers FlashLight (idempotent: the vehicle module may register it too).
void register_flash_light(engine::TypeRegistry& reg);

}  // namespace game
