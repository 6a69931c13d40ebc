#include "game/progression/level_yukleme_ekrani.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"

namespace game {
namespace {
// Loading proper ends at this fraction; the rest is the scene switch.
constexpr float kLoadedFraction = 0.9f;
}  // namespace

float levelYuklemeEkrani::bar_value(float progress) {
    return std::clamp(progress / kLoadedFraction, 0.0f, 1.0f);
}

void levelYuklemeEkrani::LoadLevel(int sceneIndex) {
    auto load = engine().scenes().load_scene_async(sceneIndex);
    if (auto* screen = loadingScreen.get()) screen->set_active(true);
    start_routine(show_progress(std::move(load)));
}

engine::Routine levelYuklemeEkrani::show_progress(std::shared_ptr<engine::AsyncLoad> load) {
    while (!load->is_done && !load->failed) {
        if (auto* bar = slider.get()) bar->set_value(bar_value(load->progress));
        co_await engine::wait_next_frame();
    }
    // A refused index (logged by the engine) would leave the screen up for good.
    if (load->failed) {
        if (auto* screen = loadingScreen.get()) screen->set_active(false);
    }
}

void register_level_yukleme_ekrani(engine::TypeRegistry& reg) {
    reg.add<levelYuklemeEkrani>("levelYuklemeEkrani")
        .field("loadingScreen", &levelYuklemeEkrani::loadingScreen)
        .field("slider", &levelYuklemeEkrani::slider)
        .op("LoadLevel", &levelYuklemeEkrani::LoadLevel);
}

}  // namespace game
