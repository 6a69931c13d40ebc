/*
 * Compares two input frames field by field, touches first, so equal frames hold the same values
 * with their touches in the same order.
 */
#include "engine/input/input_frame.h"

namespace engine {

bool InputFrame::operator==(const InputFrame& o) const {
    if (touches.size() != o.touches.size()) return false;
    // Indexing o.touches relies on the size check above.
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& a = touches[i];
        const Touch& b = o.touches[i];
        if (a.finger_id != b.finger_id || a.position != b.position || a.delta_position != b.delta_position ||
            a.phase != b.phase) {
            return false;
        }
    }
    // Floats are compared exactly, with no tolerance, so a difference in the last digit makes
    // frames unequal.
    return dt == o.dt && focus_lost == o.focus_lost && screen_size == o.screen_size && keys == o.keys &&
           keys_down == o.keys_down && keys_up == o.keys_up && mouse_position == o.mouse_position &&
           mouse_delta == o.mouse_delta && wheel == o.wheel && mouse_buttons == o.mouse_buttons &&
           mouse_down == o.mouse_down && mouse_up == o.mouse_up && acceleration == o.acceleration && stick == o.stick &&
           pad_buttons == o.pad_buttons && pad_down == o.pad_down && pad_up == o.pad_up;
}

}  // namespace engine
