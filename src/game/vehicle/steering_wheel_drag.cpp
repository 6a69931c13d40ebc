#include "game/vehicle/steering_wheel_drag.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/kit/steering_wheel.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"  // before ui_module.h, which uses its widget types

namespace game {

void SteeringWheelDrag::start() {
    if (!wheel) wheel = object().get_component<engine::kit::SteeringWheel>();
}

void SteeringWheelDrag::on_disable() {
    let_go();
}

void SteeringWheelDrag::let_go() {
    if (finger_ >= 0) {
        if (engine::kit::SteeringWheel* w = wheel.get()) w->pointer_up();
    }
    finger_ = -1;
}

void SteeringWheelDrag::update() {
    engine::kit::SteeringWheel* w = wheel.get();
    if (!w) return;
    const engine::Input& in = engine().input();
    // The UI module lays the widgets out at the start of the frame; without it the wheel is
    // not on screen and cannot be grabbed.
    const engine::UiModule* ui = engine().ui();
    const int node = ui ? ui->layout().find(&object()) : -1;
    if (node < 0) {
        let_go();
        return;
    }
    const engine::ui::Rect rect = ui->layout().nodes()[static_cast<size_t>(node)].rect;
    const glm::vec2 centre = rect.centre();
    const float radius = 0.5f * std::min(rect.size().x, rect.size().y);

    const int count = in.touch_count();
    if (finger_ < 0) {
        for (int i = 0; i < count; ++i) {
            const engine::Touch t = in.touch(i);
            // The wheel is round: only a touch on the disc grabs it, not the corners.
            if (t.phase == engine::TouchPhase::Began && glm::distance(t.position, centre) <= radius) {
                finger_ = t.finger_id;
                w->pointer_down(t.position, centre);
                return;
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const engine::Touch t = in.touch(i);
        if (t.finger_id != finger_) continue;
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) break;
        if (t.phase == engine::TouchPhase::Moved) w->drag(t.position);
        return;
    }
    let_go();  // the finger was lifted or vanished
}

void register_steering_wheel_drag(engine::TypeRegistry& reg) {
    reg.add<SteeringWheelDrag>("SteeringWheelDrag").field("wheel", &SteeringWheelDrag::wheel);
}

}  // namespace game
