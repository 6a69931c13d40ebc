// Input: keys, named axes, mouse, touches, accelerometer and game controller, polled once per
// frame (step 1 of the frame). Recorded and replayed frame by frame (--record / --replay).
//
// Game code reaches it as `engine().input()` (the input module of its engine); with no input
// module every query reads as idle, so components work in tests without one.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

enum class Key : uint16_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Up,
    Down,
    Left,
    Right,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    glm::vec2 position{0.0f};        // pixels, origin bottom-left
    glm::vec2 delta_position{0.0f};  // pixels since last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineModule {
public:
    void attach(Services& s) override { s.input = this; }

    virtual bool key(Key k) const;       // held
    virtual bool key_down(Key k) const;  // went down this frame
    virtual bool key_up(Key k) const;    // went up this frame
    // Named axes of content/input.json: "Horizontal", "Vertical", "Mouse X", "Mouse Y",
    // "Mouse ScrollWheel"; buttons such as "Jump" read through button().
    virtual float axis(std::string_view name) const;
    virtual float axis_raw(std::string_view name) const;
    virtual bool button(std::string_view name) const;
    virtual bool button_down(std::string_view name) const;
    virtual bool button_up(std::string_view name) const;

    virtual glm::vec2 mouse_position() const;  // pixels, origin bottom-left
    virtual bool mouse_button(int b) const;    // 0 left, 1 right, 2 middle
    virtual bool mouse_button_down(int b) const;
    virtual bool mouse_button_up(int b) const;

    virtual int touch_count() const;
    virtual Touch touch(int i) const;
    // Tilt in units of g; a phone lying flat reads (0, 0, -1).
    virtual glm::vec3 acceleration() const;

    virtual glm::ivec2 screen_size() const;  // pixels of the window or offscreen target
    // The game window lost the keyboard focus this frame (the player switched away).
    virtual bool focus_lost() const;
    // A game-controller button (engine::PadButton, keys.h) went down this frame.
    virtual bool pad_button_down(int button) const;
};

}  // namespace engine
