/*
 * Smooths the real frame time a little on each update and, when the GUI is drawn, turns that one
 * stored value into a label showing milliseconds and rate.
 */
#include "game/settings/fps.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/ui/gui_label.h"

namespace game {

void FPS::update() {
    // Real frame time, so the overlay still reads while the game is paused.
    deltaTime += (engine().time().unscaled_delta_time - deltaTime) * 0.1f;
}

std::string FPS::format(float delta_time) {
    char buf[64];
    const double ms = static_cast<double>(delta_time) * 1000.0;
    // Guards the division: before the first update deltaTime is still 0.
    if (delta_time > 0.0f) {
        std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, 1.0 / static_cast<double>(delta_time));
    } else {
        std::snprintf(buf, sizeof buf, "%.1f ms (\u221e fps)", ms);  // no frame measured yet
    }
    return buf;
}

void FPS::on_gui() {
    // Whole pixels, a fifteenth of the screen height: 1080 gives 2160 / 30 = 72.
    const int h = (2 * engine::screen_size(engine()).y) / 30;
    engine::ui::gui_label(engine(), {0.0f, 0.0f}, format(deltaTime), color, h);
}

void register_fps(engine::TypeRegistry& reg) {
    reg.add<FPS>("FPS").field("deltaTime", &FPS::deltaTime).field("color", &FPS::color);
}

}  // namespace game
