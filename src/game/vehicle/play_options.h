// Two desktop settings offered in the pause menu, each a button that steps through its choices
// and a label that names the present one:
//   "Controls: automatic / keyboard / on-screen"  ("Controls", applied to the car at once);
//   "Frame rate: 30 / 60 / 120 / unlimited"        ("FrameCap", applied to the next frame).
// Each press is one store transaction.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

inline constexpr const char* kFrameCapKey = "FrameCap";
// Frames per second from a saved "FrameCap": 0 or missing is 60; a negative value is
// uncapped (vertical sync alone); other values are kept within 15..1000.
int frame_cap(int32_t saved);
// "Frame rate: 60", "Frame rate: unlimited".
std::string frame_cap_label(int fps);

class PlayOptions : public engine::Component {
public:
    /// Names the control family in use. [Default: none]
    engine::Handle<engine::Text> controlsLabel;
    /// Names the frame cap in use. [Default: none]
    engine::Handle<engine::Text> frameCapLabel;

    void CycleControls();
    void CycleFrameCap();

    void start() override;

private:
    void show() const;
};

void register_play_options(engine::TypeRegistry& reg);

}  // namespace game
