// Shared pieces of the UI tests: an input device the test drives by hand, a component whose
// bound operations record their calls, and an engine with a scene written inline.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_module.h"

namespace ui_test {

// Mouse, touches and keys set by the test; edges (went down / went up) last one frame.
class FakeInput : public engine::Input {
public:
    std::set<engine::Key> keys_down, keys_held;
    uint32_t pad_down = 0;  // bits of engine::PadButton
    bool key(engine::Key k) const override { return keys_held.count(k) > 0; }
    bool key_down(engine::Key k) const override { return keys_down.count(k) > 0; }
    bool pad_button_down(int b) const override { return b >= 0 && b < 32 && ((pad_down >> b) & 1u); }

    glm::vec2 mouse{-100.0f};
    bool held = false, went_down = false, went_up = false;
    std::vector<engine::Touch> touches;
    glm::ivec2 screen{1280, 720};

    void press(glm::vec2 p) { mouse = p, held = true, went_down = true; }
    void move(glm::vec2 p) { mouse = p; }
    void release(glm::vec2 p) { mouse = p, held = false, went_up = true; }
    void end_of_frame() { went_down = went_up = false; }

    glm::vec2 mouse_position() const override { return mouse; }
    bool mouse_button(int b) const override { return b == 0 && held; }
    bool mouse_button_down(int b) const override { return b == 0 && went_down; }
    bool mouse_button_up(int b) const override { return b == 0 && went_up; }
    int touch_count() const override { return static_cast<int>(touches.size()); }
    engine::Touch touch(int i) const override { return touches.at(static_cast<size_t>(i)); }
    glm::ivec2 screen_size() const override { return screen; }
};

// Target of the bindings: every call is written down as "Op(arg)".
class UiProbe : public engine::Component {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit()"); }
    void Down() { calls.push_back("Down()"); }
    void Up() { calls.push_back("Up()"); }
    void Pick(int i) { calls.push_back("Pick(" + std::to_string(i) + ")"); }
    void Volume(float v) { calls.push_back("Volume(" + std::to_string(v) + ")"); }
    void Flag(bool b) { calls.push_back(std::string("Flag(") + (b ? "true" : "false") + ")"); }
    void Say(const std::string& s) { calls.push_back("Say(" + s + ")"); }
    void Show(engine::SceneObject* o) { calls.push_back("Show(" + (o ? o->name() : std::string("null")) + ")"); }
};

inline void register_probe() {
    engine::register_engine_types();
    engine::TypeRegistry::global()
        .add<UiProbe>("UiProbe")
        .op("Hit", &UiProbe::Hit)
        .op("Down", &UiProbe::Down)
        .op("Up", &UiProbe::Up)
        .op("Pick", &UiProbe::Pick)
        .op("Volume", &UiProbe::Volume)
        .op("Flag", &UiProbe::Flag)
        .op("Say", &UiProbe::Say)
        .op("Show", &UiProbe::Show);
}

// An engine with the fake input and the UI module, running a scene given as JSON text.
struct UiWorld {
    UiWorld() : eng(engine::EngineOptions{.content_dir = "content", .fixed_dt = 0.02f}) {
        register_probe();
        eng.add_module(&input);
        eng.add_module(&ui);
    }
    ~UiWorld() {
        eng.remove_module(&ui);
        eng.remove_module(&input);
        if (!file.empty()) std::filesystem::remove(file);
    }
    // False when the scene does not load (the reason is in the log).
    bool load(const std::string& json) {
        static int serial = 0;
        file =
            ::testing::TempDir() + "ui_scene_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".json";
        std::ofstream(file) << json;
        if (!eng.scenes().load_scene_file(file, "ui_test")) return false;
        eng.apply_pending_scene();
        return true;
    }
    void frame() {
        eng.run_frame();
        input.end_of_frame();
    }
    void click(glm::vec2 p) {
        input.press(p);
        frame();
        input.release(p);
        frame();
    }
    UiProbe& probe() { return *eng.find_first<UiProbe>(true); }
    std::vector<std::string> take() { return std::exchange(probe().calls, {}); }

    FakeInput input;
    engine::UiModule ui;
    engine::Engine eng;
    std::string file;
};

}  // namespace ui_test
