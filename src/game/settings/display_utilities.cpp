/*
 * Small independent display and input components: they cap or print the frame rate, fit a camera's
 * view to a fixed shape, set a render scale or resolution at start, and let a key press a button.
 * They share no state, and those that set up the renderer do nothing when there is none. The
 * register function at the end gives them their type names and fields.
 */
#include "game/settings/display_utilities.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"

namespace game {

void fpslimit::awake() {
    if (engine::Renderer* r = engine().renderer()) r->set_target_frame_rate(limit);
}

void fpsmeter::update() {
    // Moves a tenth of the way to the newest interval, which steadies the figure: from 0.016 s,
    // one frame of 0.116 s gives 0.026 s, shown as 39.
    deltaTime += (engine().time().unscaled_delta_time - deltaTime) * 0.1f;
    engine::Text* t = fpsText.get();
    // Also keeps the division below from meeting a zero interval before any time has passed.
    if (!t || deltaTime <= 0.0f) return;
    t->text = std::to_string(static_cast<long long>(std::ceil(1.0 / static_cast<double>(deltaTime))));
}

glm::vec4 ekran::viewport_for(int width, int height) {
    // A size that is not positive gets the full view, which also avoids dividing by zero.
    if (width <= 0 || height <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    // The view is held at 2:1. For 1920x1080 `a` is 0.889: full width, height 0.889, starting at
    // 0.056. For 2400x1080 it is 1.111: width 0.9, starting at 0.05.
    const float a = (static_cast<float>(width) / static_cast<float>(height)) / 2.0f;
    if (a < 1.0f) return {0.0f, (1.0f - a) / 2.0f, 1.0f, a};  // bars above and below
    return {(1.0f - 1.0f / a) / 2.0f, 0.0f, 1.0f / a, 1.0f};  // bars left and right
}

void ekran::start() {
    engine::Camera* cam = object().get_component<engine::Camera>();
    if (!cam) return;
    const glm::ivec2 s = engine::screen_size(engine());
    cam->rect = viewport_for(s.x, s.y);
}

void fix::start() {
    if (engine::Renderer* r = engine().renderer()) r->set_render_scale(0.1f);
}

void sss::start() {
    if (engine::Renderer* r = engine().renderer()) r->set_resolution(640, 480, true);
}

void testc::awake() {
    // The button is the one on this component's own object; without one, update() has nothing to
    // click.
    button = engine::Handle<engine::Button>(object().get_component<engine::Button>());
}

void testc::update() {
    if (key == engine::Key::None || !engine().input().key_down(key)) return;
    if (engine::Button* b = button.get()) b->click();
}

void register_display_utilities(engine::TypeRegistry& reg) {
    reg.add<fpslimit>("fpslimit").field("limit", &fpslimit::limit);
    reg.add<fpsmeter>("fpsmeter").field("fpsText", &fpsmeter::fpsText).field("deltaTime", &fpsmeter::deltaTime);
    reg.add<ekran>("ekran");
    reg.add<fix>("fix");
    reg.add<sss>("sss");
    reg.add<testc>("testc")
        .field_custom("_Key", "key",
                      [](testc& c, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
                          if (!j.is_string()) {
                              err = "expected a key name such as \"Return\" or \"A\"";
                              return false;
                          }
                          // The key is stored by name, and `c.key` is written only after the name
                          // is recognised, so a rejected value leaves the earlier key in place.
                          const auto k = engine::key_from_name(j.get<std::string>());
                          if (!k) {
                              err = "unknown key '" + j.get<std::string>() + "'";
                              return false;
                          }
                          c.key = *k;
                          return true;
                      })
        .reads([](const testc& c) {
            // No key (the default) has no name to write.
            return c.key == engine::Key::None ? nlohmann::json() : nlohmann::json(std::string(engine::key_name(c.key)));
        });
}

}  // namespace game
