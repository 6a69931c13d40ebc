/*
 * Supplies the idle answer for each Input query and the lookup through which game code reaches its
 * engine's input. Engine::input() returns the attached module or, failing that, one shared idle
 * Input, so callers get a usable reference either way. Subclasses override the queries they can
 * answer and inherit the rest.
 */
#include "engine/input/input.h"

namespace engine {

namespace {
Input& idle_input() {
    // The base class reads as a device nobody touches: no keys, centred axes, no touches.
    static Input idle;
    return idle;
}
}  // namespace

Input& Engine::input() const {
    return services_.input ? *services_.input : idle_input();
}

bool Input::key(Key) const {
    return false;
}
bool Input::key_down(Key) const {
    return false;
}
bool Input::key_up(Key) const {
    return false;
}
float Input::axis(std::string_view) const {
    return 0.0f;
}
float Input::axis_raw(std::string_view) const {
    return 0.0f;
}
bool Input::button(std::string_view) const {
    return false;
}
bool Input::button_down(std::string_view) const {
    return false;
}
bool Input::button_up(std::string_view) const {
    return false;
}
glm::vec2 Input::mouse_position() const {
    return glm::vec2(0.0f);
}
bool Input::mouse_button(int) const {
    return false;
}
bool Input::mouse_button_down(int) const {
    return false;
}
bool Input::mouse_button_up(int) const {
    return false;
}
int Input::touch_count() const {
    return 0;
}
// Any index gives a default Touch, whose phase is Began, so bound the index by touch_count()
// first.
Touch Input::touch(int) const {
    return Touch{};
}
glm::vec3 Input::acceleration() const {
    return glm::vec3(0.0f, 0.0f, -1.0f);
}
glm::ivec2 Input::screen_size() const {
    return glm::ivec2(1280, 720);
}
bool Input::focus_lost() const {
    return false;
}
bool Input::pad_button_down(int) const {
    return false;
}

}  // namespace engine
