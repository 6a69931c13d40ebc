// The game's car (content/templates/Car.json) on flat ground, driven end to end through each
// control family the way a player reaches it: keys, the on-screen pedals with the wheel or
// the arrow buttons, tilt, and a game controller. Every family has to get the car rolling,
// turn it right, stop it and back it up; the level cameras have to keep it in view; and the
// touch controls have to stay big enough for a thumb on a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"  // before ui_module.h, which uses its widget types
#include "game/camera/smooth_follow.h"
#include "game/camera/wall_orbit_camera.h"
#include "game/game_types.h"
#include "game/vehicle/input_system.h"

namespace {

using engine::Key;
using engine::SceneObject;
using engine::TouchPhase;

constexpr float kDt = 0.02f;
constexpr int kFramesPerSecond = 50;

// Fingers used by the touch families; each control keeps its own so they can overlap.
enum Finger { kGasFinger = 1, kSteerFinger = 2, kBrakeFinger = 3, kGearFinger = 4 };

// Heading about +Y in degrees: 0 along +Z, positive towards +X (turning right).
float yaw_of(const SceneObject& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// One driving test scene: the game's input, physics and UI modules, a ground and the car.
struct DriveRig {
    explicit DriveRig(std::optional<int> control_type, glm::ivec2 screen = {1280, 720}) {
        game::register_game_types();
        eng.set_prefs(&prefs);
        std::string error;
        // The game's own axes, so the stick and the keys reach the car as they do in play.
        EXPECT_TRUE(input.load_config(eng.options().content_dir, error)) << error;
        input.set_screen_size(screen);
        eng.add_module(&input);
        eng.add_module(&physics);
        eng.add_module(&ui);

        SceneObject* ground = eng.create_object("Ground");
        ground->transform().set_position({0.0f, -0.5f, 0.0f});
        ground->add_component<engine::BoxCollider>()->size = {400.0f, 1.0f, 400.0f};

        if (control_type) prefs.set_int(game::kControlTypeKey, *control_type);
        car = eng.scenes().instantiate("Car", {0.0f, 0.6f, 0.0f});
        if (!car) return;
        controller = car->get_component<engine::kit::VehicleController>();
        sys = car->get_component<game::InputSystem>();
        // A saved control type means a phone: the level switches the touch family on.
        if (sys) sys->autoSwitch = control_type.has_value();
    }
    ~DriveRig() {
        eng.remove_module(&ui);
        eng.remove_module(&physics);
        eng.remove_module(&input);
    }

    void frame() {
        std::vector<engine::Touch> touches;
        for (const engine::Touch& t : fingers_) touches.push_back(t);
        input.set_touches(std::move(touches));
        eng.run_frame();
        std::erase_if(fingers_, [](const engine::Touch& t) { return t.phase == TouchPhase::Ended; });
        for (engine::Touch& t : fingers_) {
            t.phase = TouchPhase::Stationary;
            t.delta_position = glm::vec2(0.0f);
        }
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) frame();
    }

    engine::Touch* finger(int id) {
        auto it =
            std::find_if(fingers_.begin(), fingers_.end(), [&](const engine::Touch& t) { return t.finger_id == id; });
        return it == fingers_.end() ? nullptr : &*it;
    }
    void touch_down(int id, glm::vec2 at) { fingers_.push_back({id, at, glm::vec2(0.0f), TouchPhase::Began}); }
    void touch_move(int id, glm::vec2 to) {
        if (engine::Touch* t = finger(id)) {
            t->delta_position = to - t->position;
            t->position = to;
            t->phase = TouchPhase::Moved;
        }
    }
    void touch_up(int id) {
        if (engine::Touch* t = finger(id)) t->phase = TouchPhase::Ended;
    }
    void tap(int id, glm::vec2 at) {
        touch_down(id, at);
        frame();
        touch_up(id);
        frame();
    }

    // The on-screen rectangle of a widget of the car's canvas, as last laid out.
    std::optional<engine::ui::Rect> rect_of(const char* path) const {
        const SceneObject* o = car ? car->find_child(path) : nullptr;
        const int node = o ? ui.layout().find(o) : -1;
        if (node < 0) return std::nullopt;
        return ui.layout().nodes()[static_cast<size_t>(node)].rect;
    }
    glm::vec2 centre_of(const char* path) const {
        const auto r = rect_of(path);
        EXPECT_TRUE(r) << path << " is not on screen";
        return r ? r->centre() : glm::vec2(-1000.0f);
    }

    void set_stick(glm::vec2 s) {
        stick = s;
        input.set_stick(s);
    }

    engine::PrefStore prefs{":memory:"};
    engine::ScriptedInput input;
    engine::PhysicsWorld physics;
    engine::UiModule ui;
    engine::Engine eng{engine::EngineOptions{.content_dir = PARKADE_SOURCE_DIR "/content", .fixed_dt = kDt}};
    SceneObject* car = nullptr;
    engine::kit::VehicleController* controller = nullptr;
    game::InputSystem* sys = nullptr;
    glm::vec2 stick{0.0f};

private:
    std::vector<engine::Touch> fingers_;
};

// The on-screen wheel turned a quarter turn clockwise by a finger, then let go.
void wheel_right(DriveRig& r, bool on) {
    const auto rect = r.rect_of("Neon/WheelPanel/Wheel");
    ASSERT_TRUE(rect) << "the wheel is not on screen";
    const glm::vec2 c = rect->centre();
    const float radius = 0.35f * std::min(rect->size().x, rect->size().y);
    if (!on) {
        r.touch_up(kSteerFinger);
        return;
    }
    r.touch_down(kSteerFinger, c + glm::vec2(0.0f, radius));
    r.frame();
    for (int step = 1; step <= 9; ++step) {
        const float a = glm::radians(90.0f - 10.0f * static_cast<float>(step));
        r.touch_move(kSteerFinger, c + radius * glm::vec2(std::cos(a), std::sin(a)));
        r.frame();
    }
}

void pedal_gas(DriveRig& r, bool on) {
    if (on)
        r.touch_down(kGasFinger, r.centre_of("Neon/Gas"));
    else
        r.touch_up(kGasFinger);
}
void pedal_hand_brake(DriveRig& r, bool on) {
    if (on)
        r.touch_down(kBrakeFinger, r.centre_of("Neon/HandBrake"));
    else
        r.touch_up(kBrakeFinger);
}
void gear_button(DriveRig& r) {
    r.tap(kGearFinger, r.centre_of("Neon/Gear"));
}

struct Family {
    const char* name;
    std::optional<int> control_type;  // saved "ControlType"; none: desktop keyboard play
    void (*gas)(DriveRig&, bool);
    void (*steer_right)(DriveRig&, bool);
    void (*hand_brake)(DriveRig&, bool);
    void (*toggle_gear)(DriveRig&);
};

const Family kFamilies[] = {
    {"keyboard", std::nullopt, [](DriveRig& r, bool on) { r.input.hold(Key::W, on); },
     [](DriveRig& r, bool on) { r.input.hold(Key::D, on); }, [](DriveRig& r, bool on) { r.input.hold(Key::Space, on); },
     [](DriveRig& r) {
         r.input.tap(Key::R);
         r.frame();
     }},
    {"pedals and wheel", 0, pedal_gas, wheel_right, pedal_hand_brake, gear_button},
    {"pedals and arrows", 1, pedal_gas,
     [](DriveRig& r, bool on) {
         if (on)
             r.touch_down(kSteerFinger, r.centre_of("Neon/ArrowPanel/Right"));
         else
             r.touch_up(kSteerFinger);
     },
     pedal_hand_brake, gear_button},
    // The desktop stand-in tilts by 0.5 g while a keypad key is held.
    {"pedals and tilt", 3, pedal_gas,
     [](DriveRig& r, bool on) { r.input.set_acceleration(on ? glm::vec3(0.5f, 0.0f, -0.87f) : glm::vec3(0, 0, -1)); },
     pedal_hand_brake, gear_button},
    {"game controller", std::nullopt,
     [](DriveRig& r, bool on) {
         r.set_stick({r.stick.x, on ? 1.0f : 0.0f});
     },
     [](DriveRig& r, bool on) {
         r.set_stick({on ? 1.0f : 0.0f, r.stick.y});
     },
     [](DriveRig& r, bool on) {
         r.set_stick({r.stick.x, on ? -1.0f : 0.0f});
     },
     [](DriveRig& r) {
         r.input.set_pad_button(engine::PadButton::Y, true);
         r.frame();
         r.input.set_pad_button(engine::PadButton::Y, false);
         r.frame();
     }},
};

// Braking comes before the turn: the hand brake locks the rear wheels, and a car still
// turning when it goes on spins round instead of stopping in a line.
TEST(DrivingFamiliesTest, EveryFamilyDrivesBrakesSteersAndReversesTheCar) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        auto rig = std::make_unique<DriveRig>(f.control_type);
        DriveRig& r = *rig;
        ASSERT_TRUE(r.car && r.controller && r.sys);
        r.run(0.5f);  // the car settles on its wheels; the input finds the controller
        ASSERT_EQ(r.sys->controller.get(), r.controller);
        EXPECT_EQ(r.sys->controllType, f.control_type ? game::InputType::Mobile : game::InputType::Keyboard);

        const glm::vec3 start = r.car->transform().position();
        f.gas(r, true);
        r.run(2.0f);
        const glm::vec3 moved = r.car->transform().position() - start;
        EXPECT_GT(r.controller->forward_speed_kmh(), 15.0f);
        EXPECT_GT(moved.z, 5.0f);
        EXPECT_LT(std::abs(moved.x), 0.5f) << "it pulled to one side before any steering";

        // Stops in a line, with the hand brake alone.
        f.gas(r, false);
        f.hand_brake(r, true);
        r.run(2.5f);
        EXPECT_TRUE(r.sys->handBrake);
        EXPECT_LT(r.controller->speed_kmh(), 1.0f);
        EXPECT_LT(std::abs(yaw_of(*r.car)), 2.0f);
        f.hand_brake(r, false);
        r.run(0.5f);  // the stick's axis eases back to rest
        EXPECT_FALSE(r.sys->handBrake);

        // Pulls away turning right, then stops again.
        f.gas(r, true);
        f.steer_right(r, true);
        r.run(1.5f);
        EXPECT_GT(yaw_of(*r.car), 10.0f) << "it did not turn right";
        EXPECT_GT(r.controller->forward_speed_kmh(), 5.0f);
        f.steer_right(r, false);
        f.gas(r, false);
        f.hand_brake(r, true);
        r.run(2.5f);
        f.hand_brake(r, false);
        r.run(0.5f);
        ASSERT_LT(r.controller->speed_kmh(), 1.0f);

        f.toggle_gear(r);
        EXPECT_TRUE(r.sys->reversing);
        const glm::vec3 stopped_at = r.car->transform().position();
        const glm::vec3 facing = r.car->transform().forward();
        f.gas(r, true);
        r.run(2.0f);
        EXPECT_LT(r.controller->forward_speed_kmh(), -5.0f);
        EXPECT_TRUE(r.controller->is_reversing());
        EXPECT_LT(glm::dot(r.car->transform().position() - stopped_at, facing), -2.0f) << "it did not back up";
    }
}

// The level's three cameras, with the level's settings: two chase views and the orbit view.
TEST(DrivingFamiliesTest, EveryLevelCameraKeepsTheDrivingCarInView) {
    DriveRig r(std::nullopt);
    ASSERT_TRUE(r.car);
    auto chase_camera = [&](const char* name, float distance, float height, float rotation_damping) {
        SceneObject* o = r.eng.create_object(name);
        o->add_component<engine::Camera>();
        auto* cam = o->add_component<game::SmoothFollow>();
        cam->distance = distance;
        cam->height = height;
        cam->rotationDamping = rotation_damping;
        return o;
    };
    struct View {
        SceneObject* camera;
        float nearest, farthest;  // distance band to the car, wu
        bool behind;              // stays behind the car while it drives ahead
    };
    SceneObject* orbit = r.eng.create_object("Orbit");
    orbit->add_component<engine::Camera>();
    auto* orbit_cam = orbit->add_component<game::add>();
    orbit_cam->distance = 8.0f;
    orbit_cam->targetHeight = 1.0f;
    orbit_cam->minDistance = 3.0f;
    orbit_cam->maxDistance = 14.0f;
    const View views[] = {
        {chase_camera("Chase", 7.5f, 3.2f, 3.0f), 6.0f, 10.0f, true},
        {chase_camera("High", 9.0f, 11.0f, 2.0f), 9.0f, 16.0f, true},
        {orbit, 6.0f, 10.0f, false},
    };
    r.run(0.5f);
    r.input.hold(Key::W);
    float steered = 0.0f;
    for (int i = 0; i < 4 * kFramesPerSecond; ++i) {
        if (i == 2 * kFramesPerSecond) r.input.hold(Key::D);  // a right turn halfway through
        r.frame();
        if (i % 10 != 9) continue;
        const glm::vec3 car = r.car->transform().position();
        for (const View& v : views) {
            SCOPED_TRACE(v.camera->name());
            const glm::vec3 to_camera = v.camera->transform().position() - car;
            ASSERT_GE(glm::length(to_camera), v.nearest) << "at frame " << i;
            ASSERT_LE(glm::length(to_camera), v.farthest) << "at frame " << i;
            // Looking at the car: it is in front of the lens, well inside a 60 degree view.
            const glm::vec3 look = v.camera->transform().forward();
            EXPECT_GT(glm::dot(glm::normalize(-to_camera), look), std::cos(glm::radians(25.0f))) << "at frame " << i;
            if (v.behind && i < 2 * kFramesPerSecond && i > kFramesPerSecond) {
                EXPECT_LT(glm::dot(to_camera, r.car->transform().forward()), 0.0f) << "at frame " << i;
            }
        }
        steered = yaw_of(*r.car);
    }
    EXPECT_GT(steered, 20.0f);  // the views above were checked through a real turn
    EXPECT_GT(r.car->transform().position().z, 10.0f);
}

// A touch control needs about 7 mm under a thumb: 110 px on a 400 dpi 1080p phone, scaled by
// screen height for other phones (the canvas scales with the screen too).
TEST(DrivingFamiliesTest, TouchControlsAreThumbSizedAndApartOnPhoneScreens) {
    struct Case {
        glm::ivec2 screen;
        int control_type;
        std::vector<const char*> controls;
    };
    const std::vector<const char*> common = {"Neon/Gas", "Neon/Pedal", "Neon/HandBrake", "Neon/Gear",
                                             "Neon/CameraButton"};
    auto with = [&](std::vector<const char*> extra) {
        std::vector<const char*> all = common;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const Case cases[] = {
        {{1920, 1080}, 0, with({"Neon/WheelPanel/Wheel"})},
        {{1920, 1080}, 1, with({"Neon/ArrowPanel/Left", "Neon/ArrowPanel/Right"})},
        {{1280, 720}, 0, with({"Neon/WheelPanel/Wheel"})},
        {{1280, 720}, 1, with({"Neon/ArrowPanel/Left", "Neon/ArrowPanel/Right"})},
        {{2400, 1080}, 0, with({"Neon/WheelPanel/Wheel"})},  // a tall modern phone on its side
        {{2400, 1080}, 1, with({"Neon/ArrowPanel/Left", "Neon/ArrowPanel/Right"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " control type " +
                     std::to_string(c.control_type));
        DriveRig r(c.control_type, c.screen);
        ASSERT_TRUE(r.car);
        r.frame();
        r.frame();
        const float thumb = 110.0f * static_cast<float>(c.screen.y) / 1080.0f;
        std::vector<engine::ui::Rect> rects;
        for (const char* path : c.controls) {
            SCOPED_TRACE(path);
            const auto rect = r.rect_of(path);
            ASSERT_TRUE(rect) << "not shown";
            EXPECT_GE(std::min(rect->size().x, rect->size().y), thumb);
            EXPECT_GE(rect->min.x, 0.0f);
            EXPECT_GE(rect->min.y, 0.0f);
            EXPECT_LE(rect->max.x, static_cast<float>(c.screen.x));
            EXPECT_LE(rect->max.y, static_cast<float>(c.screen.y));
            for (const engine::ui::Rect& other : rects) {
                const bool overlap = rect->min.x < other.max.x && other.min.x < rect->max.x &&
                                     rect->min.y < other.max.y && other.min.y < rect->max.y;
                EXPECT_FALSE(overlap) << "covers another control";
            }
            rects.push_back(*rect);
        }
    }
}

}  // namespace
