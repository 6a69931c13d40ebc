/*
 * Turns SDL's events and sensor readings into one InputFrame per frame. start_frame clears what
 * belongs to a single frame, handle_event folds each event into cur_ and the touch list, and
 * finish_frame derives touches, stick and tilt before passing cur_ on; the three must run in that
 * order. Held state (keys, buttons, mouse position) lives in cur_ across frames, while down and up
 * edges last one frame. Positions are flipped on the way in, because SDL's y grows downwards and
 * the engine's grows upwards.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// SDL scancode → engine key, built once from the contiguous SDL ranges.
const std::array<Key, SDL_NUM_SCANCODES>& scancode_table() {
    // The lambda runs on the first call only. Scancodes not listed below stay Key::None, which
    // handle_event treats as no game key. The loops rely on Key keeping letters, Num1 to Num9 and
    // F1 to F12 in unbroken runs: SDL_SCANCODE_A + 2 becomes Key::A + 2.
    static const auto table = [] {
        std::array<Key, SDL_NUM_SCANCODES> t{};
        t.fill(Key::None);
        for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<Key>(static_cast<int>(Key::A) + i);
        // SDL orders the digit row 1..9, 0.
        for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<Key>(static_cast<int>(Key::Num1) + i);
        t[SDL_SCANCODE_0] = Key::Num0;
        for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<Key>(static_cast<int>(Key::F1) + i);
        t[SDL_SCANCODE_ESCAPE] = Key::Escape;
        t[SDL_SCANCODE_SPACE] = Key::Space;
        t[SDL_SCANCODE_RETURN] = Key::Return;
        // Both Enter keys share one game key, so pressing the second while the first is held adds
        // no new down edge.
        t[SDL_SCANCODE_KP_ENTER] = Key::Return;
        t[SDL_SCANCODE_BACKSPACE] = Key::Backspace;
        t[SDL_SCANCODE_TAB] = Key::Tab;
        t[SDL_SCANCODE_LSHIFT] = Key::LeftShift;
        t[SDL_SCANCODE_RSHIFT] = Key::RightShift;
        t[SDL_SCANCODE_LCTRL] = Key::LeftCtrl;
        t[SDL_SCANCODE_RCTRL] = Key::RightCtrl;
        t[SDL_SCANCODE_LALT] = Key::LeftAlt;
        t[SDL_SCANCODE_RALT] = Key::RightAlt;
        t[SDL_SCANCODE_UP] = Key::Up;
        t[SDL_SCANCODE_DOWN] = Key::Down;
        t[SDL_SCANCODE_LEFT] = Key::Left;
        t[SDL_SCANCODE_RIGHT] = Key::Right;
        return t;
    }();
    return table;
}

// Gives the bit in tilt_keys_ for a keypad key: 0 and 1 are minus and plus x, 2 and 3 are plus and
// minus y. finish_frame reads the bits by these numbers, so the two must change together. Other
// keys give -1.
int tilt_index(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_4:
            return 0;
        case SDL_SCANCODE_KP_6:
            return 1;
        case SDL_SCANCODE_KP_8:
            return 2;
        case SDL_SCANCODE_KP_2:
            return 3;
        default:
            return -1;
    }
}

// Converts an SDL button to the number of its PadButton, which handle_event uses as a bit position
// in a 32-bit mask. A button not listed, such as a stick click, gives -1 and its event is dropped.
int pad_index(int sdl_button) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_A:
            return static_cast<int>(PadButton::A);
        case SDL_CONTROLLER_BUTTON_B:
            return static_cast<int>(PadButton::B);
        case SDL_CONTROLLER_BUTTON_X:
            return static_cast<int>(PadButton::X);
        case SDL_CONTROLLER_BUTTON_Y:
            return static_cast<int>(PadButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK:
            return static_cast<int>(PadButton::Back);
        case SDL_CONTROLLER_BUTTON_START:
            return static_cast<int>(PadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return static_cast<int>(PadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return static_cast<int>(PadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return static_cast<int>(PadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return static_cast<int>(PadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return static_cast<int>(PadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return static_cast<int>(PadButton::DpadRight);
        default:
            return -1;
    }
}

// Numbers the buttons left 0, right 1, middle 2, unlike SDL, which counts the middle button before
// the right one. The result is a bit position in mouse_buttons; extra side buttons give -1.
int mouse_index(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// The stand-in tilt of a held keypad key, in g.
constexpr float kKeypadTilt = 0.5f;

}  // namespace

// Holds the SDL handles this object has opened and must close. The first entry of pads drives the
// stick, while buttons are taken from every open controller.
struct SdlInput::Devices {
    uint32_t subsystems = 0;  // what this object initialised and must shut down
    std::vector<SDL_GameController*> pads;
    SDL_Sensor* accel = nullptr;
};

// Each subsystem is started on its own, so a machine without sensors or controller support still
// gets keyboard and mouse. Only the loss of events is logged as an error; the others are optional.
SdlInput::SdlInput() : dev_(std::make_unique<Devices>()) {
    for (uint32_t sys : {SDL_INIT_EVENTS, SDL_INIT_GAMECONTROLLER, SDL_INIT_SENSOR}) {
        if (SDL_InitSubSystem(sys) == 0) {
            // Only successful starts are recorded. SDL counts its subsystem users, so the
            // destructor must quit exactly those that were started here.
            dev_->subsystems |= sys;
        } else if (sys == SDL_INIT_EVENTS) {
            log::error(std::string("input: SDL events unavailable: ") + SDL_GetError());
        } else {
            log::debug(std::string("input: SDL subsystem unavailable: ") + SDL_GetError());
        }
    }
    // Takes the first accelerometer that opens. If none does, accel stays null and finish_frame
    // uses the other tilt sources.
    if (dev_->subsystems & SDL_INIT_SENSOR) {
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                dev_->accel = SDL_SensorOpen(i);
                if (dev_->accel) break;
            }
        }
    }
    // Controllers already plugged in arrive as SDL_CONTROLLERDEVICEADDED events.
    cur_.touches.reserve(kMaxTouches);
    // handle_event never tracks more than kMaxTouches fingers, so neither list has to grow during
    // play.
    touches_.reserve(kMaxTouches);
}

// Handles are closed before the subsystems they belong to are shut down, and the subsystems go in
// the reverse of their starting order.
SdlInput::~SdlInput() {
    stop_recording();
    for (SDL_GameController* p : dev_->pads) SDL_GameControllerClose(p);
    if (dev_->accel) SDL_SensorClose(dev_->accel);
    for (uint32_t sys : {SDL_INIT_SENSOR, SDL_INIT_GAMECONTROLLER, SDL_INIT_EVENTS}) {
        if (dev_->subsystems & sys) SDL_QuitSubSystem(sys);
    }
}

bool SdlInput::start_recording(const std::string& path, std::string& error) {
    return writer_.open(path, error);
}

bool SdlInput::stop_recording() {
    return writer_.close();
}

// Uses unscaled time, so the recorded dt does not follow the game's time scale. Without the event
// subsystem the queue is left alone, but the frame is still finished and applied.
void SdlInput::begin_frame(Engine& e) {
    start_frame(e.time().unscaled_delta_time);
    if (dev_->subsystems & SDL_INIT_EVENTS) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle_event(ev);
    }
    finish_frame();
}

// Resets edges, deltas and wheel but keeps what is held. It must run before the frame's first
// event, or that event's edges would be wiped.
void SdlInput::start_frame(float dt) {
    cur_.dt = dt;
    cur_.screen_size = screen_size_;
    cur_.keys_down.reset();
    cur_.keys_up.reset();
    cur_.mouse_delta = glm::vec2(0.0f);
    cur_.wheel = 0.0f;
    cur_.mouse_down = cur_.mouse_up = 0;
    cur_.pad_down = cur_.pad_up = 0;
    cur_.focus_lost = false;
    stand_in_down_ = stand_in_up_ = false;

    // Ended touches were reported last frame and leave now, which also frees their finger ids.
    // This has to precede the loop below, which would otherwise turn Ended back into Stationary.
    std::erase_if(touches_, [](const TrackedTouch& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (TrackedTouch& t : touches_) {
        t.touch.delta_position = glm::vec2(0.0f);
        // A tap that goes down and up inside frame 10 is Began in frame 10, becomes Ended here in
        // frame 11, and is erased at the start of frame 12.
        t.touch.phase = t.end_pending ? TouchPhase::Ended : TouchPhase::Stationary;
        t.end_pending = false;
    }
    if (stand_in_active_ && stand_in_.phase == TouchPhase::Ended) stand_in_active_ = false;
}

// Converts SDL's 0..1 finger coordinates, measured from the top left, to pixels from the bottom
// left. On a 1280x720 screen (0.25, 0.25) becomes (320, 540).
glm::vec2 SdlInput::finger_pixels(float nx, float ny) const {
    return {nx * static_cast<float>(screen_size_.x), (1.0f - ny) * static_cast<float>(screen_size_.y)};
}

// Finds the lowest id no tracked touch uses: with 0 and 2 taken it gives 1. The list is finite, so
// the loop ends. A finger lifted this frame keeps its id until the next start_frame.
int SdlInput::free_finger_id() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(touches_.begin(), touches_.end(),
                                      [id](const TrackedTouch& t) { return t.touch.finger_id == id; });
        if (!used) return id;
    }
}

// Turns everything held on keyboard and mouse into an up edge. The edges are merged with |= so
// releases already seen this frame are kept. Controllers and real fingers are left as they are.
void SdlInput::release_everything() {
    cur_.keys_up |= cur_.keys;
    cur_.keys.reset();
    cur_.mouse_up |= cur_.mouse_buttons;
    cur_.mouse_buttons = 0;
    if (stand_in_active_) stand_in_up_ = true;
    tilt_keys_.reset();
}

void SdlInput::handle_event(const SDL_Event& ev) {
    // The callback comes first and sees every event, including those dropped below.
    if (on_window_event) on_window_event(ev);
    switch (ev.type) {
        case SDL_QUIT: {
            // With no engine attached there is nothing to stop, so the request is ignored.
            if (Engine* e = attached_engine()) e->request_quit();
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has focus never send their key-up.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                release_everything();
                cur_.focus_lost = true;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Scancode sc = ev.key.keysym.scancode;
            // swallowed_ has 512 bits, the same as SDL_NUM_SCANCODES, so this one check covers
            // both the bitset and the scancode table.
            if (sc < 0 || sc >= static_cast<int>(swallowed_.size())) break;
            const bool alt_enter =
                (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT);
            if (sc == SDL_SCANCODE_F11 || alt_enter) {
                // A held key sends repeats. They are dropped here without toggling again, yet
                // still never reach the game.
                if (!ev.key.repeat) {
                    // Marked by scancode and not by the Alt state, so the release of Enter is
                    // dropped even when Alt was let go first.
                    swallowed_.set(sc);
                    if (on_toggle_fullscreen) on_toggle_fullscreen();
                }
                break;
            }
            if (ev.key.repeat) break;
            // The table maps keypad digits to Key::None, so tilt keys are tracked apart from the
            // game's keys.
            if (const int t = tilt_index(sc); t >= 0) tilt_keys_.set(t);
            const Key k = scancode_table()[sc];
            const auto i = static_cast<size_t>(k);
            if (k != Key::None && !cur_.keys.test(i)) {
                cur_.keys.set(i);
                cur_.keys_down.set(i);
            }
            break;
        }
        case SDL_KEYUP: {
            const SDL_Scancode sc = ev.key.keysym.scancode;
            if (sc < 0 || sc >= static_cast<int>(swallowed_.size())) break;
            if (swallowed_.test(sc)) {
                swallowed_.reset(sc);
                break;
            }
            if (const int t = tilt_index(sc); t >= 0) tilt_keys_.reset(t);
            const Key k = scancode_table()[sc];
            const auto i = static_cast<size_t>(k);
            // After a focus loss the key is already clear, so a late key-up adds no second up
            // edge.
            if (k != Key::None && cur_.keys.test(i)) {
                cur_.keys.reset(i);
                cur_.keys_up.set(i);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Rows are numbered from 0, hence the extra 1: on a 720-pixel screen SDL's row 0
            // becomes 719 and row 719 becomes 0.
            cur_.mouse_position = {static_cast<float>(ev.motion.x),
                                   static_cast<float>(screen_size_.y - 1 - ev.motion.y)};
            // Several motions can arrive in one frame, so they are summed.
            cur_.mouse_delta += glm::vec2(static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = mouse_index(ev.button.button);
            if (b < 0) break;
            const auto bit = static_cast<uint8_t>(1u << b);
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            cur_.mouse_position = {static_cast<float>(ev.button.x),
                                   static_cast<float>(screen_size_.y - 1 - ev.button.y)};
            // A click that starts and ends within one frame leaves both edges set and the button
            // not held.
            if (down) {
                cur_.mouse_buttons |= bit;
                cur_.mouse_down |= bit;
            } else if (cur_.mouse_buttons & bit) {
                cur_.mouse_buttons &= static_cast<uint8_t>(~bit);
                cur_.mouse_up |= bit;
            }
            if (b == 0 && ev.button.which != SDL_TOUCH_MOUSEID) (down ? stand_in_down_ : stand_in_up_) = true;
            break;
        }
        case SDL_MOUSEWHEEL: {
            float y = ev.wheel.preciseY;
            // Undoes the system's reversed scrolling, so the sign means the same whatever the
            // user's setting.
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            cur_.wheel += y;
            break;
        }
        case SDL_FINGERDOWN: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || touches_.size() >= kMaxTouches) break;
            TrackedTouch t;
            t.sdl_finger = ev.tfinger.fingerId;
            t.touch.finger_id = free_finger_id();
            t.touch.position = finger_pixels(ev.tfinger.x, ev.tfinger.y);
            t.touch.phase = TouchPhase::Began;
            touches_.push_back(t);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Ended entries stay listed until the next frame, and SDL may reuse a finger id, so
            // they are passed over.
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const TrackedTouch& t) {
                return t.sdl_finger == ev.tfinger.fingerId && t.touch.phase != TouchPhase::Ended;
            });
            if (it == touches_.end()) break;
            const glm::vec2 p = finger_pixels(ev.tfinger.x, ev.tfinger.y);
            // The delta adds up over the frame: moves from x 100 to 110 and then 125 give 25.
            it->touch.delta_position += p - it->touch.position;
            it->touch.position = p;
            if (ev.type == SDL_FINGERUP) {
                if (it->touch.phase == TouchPhase::Began) {
                    it->end_pending = true;  // the game still sees the press this frame
                } else {
                    it->touch.phase = TouchPhase::Ended;
                }
            } else if (it->touch.phase != TouchPhase::Began) {
                // Began is kept for its whole frame even if the finger moves, so the press is not
                // hidden; the movement still shows in delta_position.
                it->touch.phase = TouchPhase::Moved;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event the field named which is a device index; in the removal event it is an
            // instance id, so removal has to compare ids.
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) {
                // SDL returns the same pointer, with one more reference, for a controller that is
                // already open.
                if (std::find(dev_->pads.begin(), dev_->pads.end(), p) == dev_->pads.end()) {
                    dev_->pads.push_back(p);
                    log::info(std::string("input: controller connected: ") +
                              (SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "unnamed"));
                } else {
                    SDL_GameControllerClose(p);  // already open: drop the extra reference
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(dev_->pads.begin(), dev_->pads.end(), [&](SDL_GameController* p) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == ev.cdevice.which;
            });
            if (it != dev_->pads.end()) {
                SDL_GameControllerClose(*it);
                dev_->pads.erase(it);
                // Buttons of all controllers share one mask, so losing any controller releases
                // every held button. Otherwise a button held on the unplugged one would stay down.
                cur_.pad_up |= cur_.pad_buttons;
                cur_.pad_buttons = 0;
                log::info("input: controller disconnected");
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int b = pad_index(ev.cbutton.button);
            if (b < 0) break;
            const uint32_t bit = 1u << b;
            if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
                cur_.pad_buttons |= bit;
                cur_.pad_down |= bit;
            } else if (cur_.pad_buttons & bit) {
                cur_.pad_buttons &= ~bit;
                cur_.pad_up |= bit;
            }
            break;
        }
        default:
            break;
    }
}

// Builds the parts that depend on the whole frame, so it must follow the last event.
void SdlInput::finish_frame() {
    cur_.touches.clear();
    for (const TrackedTouch& t : touches_) cur_.touches.push_back(t.touch);

    if (!cur_.touches.empty()) {
        stand_in_active_ = false;  // a real finger replaces the mouse
    } else {
        const glm::vec2 pos = cur_.mouse_position;
        if (!stand_in_active_ && stand_in_down_) {
            stand_in_active_ = true;
            // A click shorter than a frame is Began now and remembers its release, so the next
            // frame reports Ended.
            stand_in_end_pending_ = stand_in_up_;
            stand_in_ = Touch{0, pos, glm::vec2(0.0f), TouchPhase::Began};
        } else if (stand_in_active_) {
            stand_in_.delta_position = pos - stand_in_.position;
            stand_in_.position = pos;
            if (stand_in_end_pending_ || stand_in_up_) {
                stand_in_.phase = TouchPhase::Ended;
                stand_in_end_pending_ = false;
            } else {
                stand_in_.phase =
                    stand_in_.delta_position != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        if (stand_in_active_) cur_.touches.push_back(stand_in_);
    }

    cur_.stick = glm::vec2(0.0f);
    if (!dev_->pads.empty()) {
        SDL_GameController* p = dev_->pads.front();
        // An axis runs from -32768 to 32767, so the far end divides to slightly below -1; the
        // clamp brings it back.
        const float x = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        const float y = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
        cur_.stick = glm::clamp(glm::vec2(x, -y), glm::vec2(-1.0f), glm::vec2(1.0f));  // SDL's y grows downwards
    }

    float data[3] = {0.0f, 0.0f, 0.0f};
    // Tilt sources in order of preference: SDL's sensor, the gravity set from outside, then the
    // keypad. A failed sensor read falls through to the next.
    if (dev_->accel && SDL_SensorGetData(dev_->accel, data, 3) == 0) {
        // SDL reports the push that holds the phone up (+z lying flat), in m/s²; the game
        // reads the pull of gravity in g, so lying flat is (0, 0, -1).
        cur_.acceleration = -glm::vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY;
    } else if (device_gravity_) {
        cur_.acceleration = *device_gravity_;
    } else {
        // Opposite keys cancel to 0, and one key alone gives 0.5 either way.
        const float x = (tilt_keys_.test(1) ? kKeypadTilt : 0.0f) - (tilt_keys_.test(0) ? kKeypadTilt : 0.0f);
        const float y = (tilt_keys_.test(2) ? kKeypadTilt : 0.0f) - (tilt_keys_.test(3) ? kKeypadTilt : 0.0f);
        // z completes a vector of length 1: no keys give (0, 0, -1), one key gives z of about
        // -0.87, and two on different axes about -0.71.
        cur_.acceleration = {x, y, -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y))};
    }

    // Both calls take the finished cur_, so touches, stick and tilt must be filled in above.
    apply(cur_);
    if (writer_.is_open()) writer_.frame(cur_);
}

}  // namespace engine
