#include "app/browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/sdl_input.h"
#include "engine/prefs/pref_store.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui_layout.h"

namespace app {
namespace {

struct BrowserRun {
    std::unique_ptr<engine::Runtime> run;
    std::optional<uint64_t> frames;
    uint64_t frame_count = 0;
    std::string scene;
    bool ended = false;
};

BrowserRun& state() {
    static BrowserRun s;
    return s;
}

// The page's view of the store: "" when IndexedDB keeps the progress, else why not (the
// page sets it before the game starts).
std::string page_store_problem() {
    const char* why = std::getenv("PARKADE_STORE_PROBLEM");
    return why ? why : "";
}

void end_run() {
    BrowserRun& s = state();
    emscripten_cancel_main_loop();
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
    std::string error;
    if (!s.run->finish(error)) engine::log::error(error);
    s.run.reset();  // closes the store; its last write was copied out at its commit
    s.ended = true;
    engine::log::info("the game has ended");
    EM_ASM({
        if (Module.parkadeEnded) Module.parkadeEnded();
    });
}

void frame() {
    BrowserRun& s = state();
    if (!s.run) return;
    if (s.run->engine().quit_requested() || (s.frames && s.frame_count >= *s.frames)) {
        end_run();
        return;
    }
    s.run->run_frame();
    ++s.frame_count;
    s.scene = s.run->engine().active_scene_name();
}

EM_BOOL device_motion(int, const EmscriptenDeviceMotionEvent* e, void* input) {
    // Like SDL's accelerometer: the push that holds the device up, in m/s² (+z lying flat).
    const glm::vec3 push(static_cast<float>(e->accelerationIncludingGravityX),
                         static_cast<float>(e->accelerationIncludingGravityY),
                         static_cast<float>(e->accelerationIncludingGravityZ));
    if (glm::dot(push, push) > 0.01f) static_cast<engine::SdlInput*>(input)->set_device_gravity(-push / 9.80665f);
    return EM_FALSE;
}

}  // namespace

void prepare_browser_run(engine::Runtime& run) {
    engine::PrefStore& store = run.prefs();
    // Every transaction that reached the file is copied to IndexedDB before the next frame.
    store.set_on_commit([] {
        EM_ASM({
            if (Module.parkadeSync) Module.parkadeSync();
        });
    });
    std::string problem = page_store_problem();
    if (problem.empty() && store.saving() != engine::PrefStore::Saving::File) problem = store.not_saved_reason();
    if (!problem.empty()) {
        engine::log::warning("prefs: progress is not kept in this browser: " + problem);
        run.ui().set_notice(
            "Progress cannot be saved in this browser (private window?): it is lost when the tab closes");
    }
}

void run_in_browser(std::unique_ptr<engine::Runtime> run, std::optional<uint64_t> frames) {
    BrowserRun& s = state();
    s.run = std::move(run);
    s.frames = frames;
    if (auto* live = dynamic_cast<engine::SdlInput*>(&s.run->input())) {
        emscripten_set_devicemotion_callback(live, EM_FALSE, device_motion);
    }
    // 0: one frame per animation frame of the browser; no simulated infinite loop, so main
    // returns and the page keeps running.
    emscripten_set_main_loop(frame, 0, 0);
}

}  // namespace app

// What the page (and the browser test) reads back.
extern "C" {

EMSCRIPTEN_KEEPALIVE int parkade_pref_int(const char* key) {
    app::BrowserRun& s = app::state();
    if (s.run) return s.run->prefs().get_int(key);
    engine::PrefStore store(app::kBrowserPrefsPath);
    return store.get_int(key);
}

EMSCRIPTEN_KEEPALIVE const char* parkade_scene() {
    return app::state().scene.c_str();
}

EMSCRIPTEN_KEEPALIVE double parkade_frames() {
    return static_cast<double>(app::state().frame_count);
}

// "x y": the centre of a widget on screen in canvas pixels from the top left; "" when it is
// not laid out (hidden, or no such object).
EMSCRIPTEN_KEEPALIVE const char* parkade_widget_centre(const char* path) {
    static std::string out;
    out.clear();
    app::BrowserRun& s = app::state();
    if (!s.run) return out.c_str();
    const engine::SceneObject* object = s.run->engine().find(path);
    const engine::ui::Layout& layout = s.run->ui().layout();
    const int node = object ? layout.find(object) : -1;
    if (node < 0) return out.c_str();
    const glm::vec2 c = layout.nodes()[static_cast<size_t>(node)].rect.centre();
    out = std::to_string(c.x) + " " + std::to_string(layout.screen().y - c.y);
    return out.c_str();
}

// "x y z": where the object with this tag is in the world; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* parkade_position(const char* tag) {
    static std::string out;
    out.clear();
    app::BrowserRun& s = app::state();
    const engine::SceneObject* object = s.run ? s.run->engine().find_with_tag(tag) : nullptr;
    if (!object) return out.c_str();
    const glm::vec3 p = object->transform().position();
    out = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* parkade_store_notice() {
    app::BrowserRun& s = app::state();
    return s.run ? s.run->ui().notice().c_str() : "";
}
}

#endif  // __EMSCRIPTEN__
