// Input set by hand, for tests: hold keys, move the mouse, place touches, then run a frame.
//
//   ScriptedInput in;  eng.add_module(&in);
//   in.hold(Key::W);   eng.run_frame();   // key_down(W) and key(W) this frame
//                      eng.run_frame();   // key(W) only
//   in.release(Key::W); eng.run_frame();  // key_up(W)
//
// Without an engine, step(dt) makes the next frame current. Held state carries over from
// frame to frame; taps, wheel and mouse movement last one frame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/input/frame_input.h"

namespace engine {

class ScriptedInput : public FrameInput {
public:
    void hold(Key k, bool held = true);
    void release(Key k) { hold(k, false); }
    void tap(Key k);                            // down and up inside the next frame
    void set_mouse_position(glm::vec2 pixels);  // the move becomes the next frame's delta
    void set_mouse_button(int b, bool held);
    void scroll(float notches);
    // The touches of the next frame and later ones, until set again.
    void set_touches(std::vector<Touch> touches) { next_.touches = std::move(touches); }
    void set_acceleration(glm::vec3 g) { next_.acceleration = g; }
    void set_stick(glm::vec2 s) { next_.stick = s; }
    void set_pad_button(PadButton b, bool held);
    void set_screen_size(glm::ivec2 s) { next_.screen_size = s; }
    // Forces an axis to read `value` (raw too) until cleared, whatever the keys say.
    void set_axis(std::string name, float value) { overrides_[std::move(name)] = value; }
    void clear_axis(const std::string& name) { overrides_.erase(name); }

    // The frame being prepared, for anything the helpers above do not cover.
    InputFrame& next() { return next_; }

    void step(float dt);
    void begin_frame(Engine& e) override { step(e.time().unscaled_delta_time); }

    float axis(std::string_view name) const override;
    float axis_raw(std::string_view name) const override;

private:
    InputFrame next_;
    KeySet taps_;
    glm::vec2 last_mouse_{0.0f};
    std::map<std::string, float, std::less<>> overrides_;
};

}  // namespace engine
