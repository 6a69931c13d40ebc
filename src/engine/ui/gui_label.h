// Immediate-mode labels: text drawn over everything for one frame, queued from on_gui().
//
//   void FpsMeter::on_gui() { ui::gui_label(engine(), {0, 0}, text, color, h); }
//
// The position is the label's top-left corner in screen pixels measured from the screen's
// top-left corner (y grows downwards, as immediate-mode screen layouts count); size is the
// line height in pixels. Labels are not laid out on a canvas, not scaled and never wrap.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/color.h"

namespace engine {
class Engine;
}

namespace engine::ui {

struct GuiLabel {
    glm::vec2 pos_px{0.0f};
    std::string text;
    Color color = Color::white();
    int size = 16;
};

// Queues a label for this frame's drawing on the engine's UI; does nothing without a UI module.
void gui_label(Engine& e, glm::vec2 pos_px, std::string text, Color color = Color::white(), int size = 16);

// The same label over a dark copy just below and to the right of it, which keeps the letters
// readable over bright ground, sky or bay markings.
void gui_label_shadowed(Engine& e, glm::vec2 pos_px, std::string text, Color color = Color::white(), int size = 16);

}  // namespace engine::ui
