/*
 * Hides a scene change behind a cover that fades in and out. LevelYukle finds or creates one
 * persistent copy, activates it and starts a background load whose scene switch is held back. From
 * then on update drives everything through loadingIslemi: it raises the opacity, releases the
 * switch once the panel is opaque, fades out when the load is done or has failed, and deactivates
 * the object until the next call.
 */
#include "game/progression/loading_ekrani.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game/progression/progress_text.h"

namespace game {
namespace {
constexpr const char* kTemplateName = "LoadingEkrani";
constexpr const char* kCaption = "Yükleniyor %";
}  // namespace

// The search has to include inactive objects, or each load would create another copy.
LoadingEkrani* LoadingEkrani::current(const engine::Engine& eng) {
    // The copy lives in the persistent scene, hidden between loads.
    return eng.find_first<LoadingEkrani>(true);
}

void LoadingEkrani::LevelYukle(engine::Engine& eng, const std::string& levelAdi) {
    LoadingEkrani* screen = current(eng);
    if (!screen) {
        engine::SceneObject* copy = eng.scenes().instantiate(kTemplateName);
        screen = copy ? copy->get_component<LoadingEkrani>() : nullptr;
        if (!screen) {
            if (copy) {
                engine::log::error("template 'LoadingEkrani' has no LoadingEkrani component");
                copy->destroy();
            }
            // Without the cover the player still gets the scene, just without the fade.
            eng.scenes().load_scene(levelAdi);
            return;
        }
        // The copy has to outlive the scene it was created in, because it fades out over the next
        // one.
        eng.dont_destroy_on_load(copy);
    }
    screen->object().set_active(true);
    screen->loadingIslemi = eng.scenes().load_scene_async(levelAdi);
    // Held until update sees a fully opaque panel; otherwise the new scene could appear behind a
    // half-faded cover.
    screen->loadingIslemi->allow_scene_activation = false;
}

// The colours come from the widgets where these are set, replacing the stored fields; only the
// alpha is forced to 0, so the first fade starts from transparent.
void LoadingEkrani::awake() {
    if (auto* image = panel.get()) panelRenk = image->color;
    if (auto* label = yazi.get()) yaziRenk = label->color;
    panelRenk.a = 0.0f;
    yaziRenk.a = 0.0f;
    apply_colors();
}

void LoadingEkrani::update() {
    const float progress = loadingIslemi ? loadingIslemi->progress : 0.0f;
    if (auto* label = yazi.get()) label->text = kCaption + std::to_string(truncated_percent(progress));

    // Opacity gained or lost this frame: a rate of 2 with a 0.02 s frame gives 0.04, so a full
    // fade takes about half a second.
    const float step = animasyonHizi * engine().time().delta_time;
    // A refused scene (logged by the engine) never becomes done: fade out over the scene that
    // stays rather than leaving an opaque screen up for good.
    const bool loading = loadingIslemi && !loadingIslemi->is_done && !loadingIslemi->failed;
    if (loading) {
        panelRenk.a += step;
        yaziRenk.a += step;
        // The stored panel alpha decides, not the widget's, so the switch is released even when no
        // panel is set. Later frames are capped at 1 again until the load is done.
        if (panelRenk.a >= 1.0f) {
            loadingIslemi->allow_scene_activation = true;
            panelRenk.a = 1.0f;
            yaziRenk.a = 1.0f;
        }
        apply_colors();
    } else {
        panelRenk.a -= step;
        yaziRenk.a -= step;
        if (panelRenk.a <= 0.0f) {
            // Removes the overshoot, such as -0.03, so the next fade in starts from exactly 0.
            panelRenk.a = std::max(panelRenk.a, 0.0f);
            yaziRenk.a = std::max(yaziRenk.a, 0.0f);
            apply_colors();
            object().set_active(false);
            return;
        }
        apply_colors();
    }
}

void LoadingEkrani::apply_colors() {
    if (auto* image = panel.get()) image->color = panelRenk;
    if (auto* label = yazi.get()) label->color = yaziRenk;
}

void register_loading_ekrani(engine::TypeRegistry& reg) {
    reg.add<LoadingEkrani>("LoadingEkrani")
        .field("panel", &LoadingEkrani::panel)
        .field("yazi", &LoadingEkrani::yazi)
        .field("panelRenk", &LoadingEkrani::panelRenk)
        .field("yaziRenk", &LoadingEkrani::yaziRenk)
        .field_custom("animasyonHizi", "float",
                      [](LoadingEkrani& c, const nlohmann::json& j, engine::RefResolver& r, std::string& err) {
                          // Decoded into a local first, so a rejected value leaves the component's
                          // rate unchanged.
                          float rate = 0.0f;
                          if (!engine::FieldCodec<float>::decode(j, rate, r, err)) return false;
                          // At 0 or below the cover would never turn opaque and the load never finish.
                          if (rate <= 0.0f) {
                              err = "animasyonHizi must be above 0";
                              return false;
                          }
                          c.animasyonHizi = rate;
                          return true;
                      })
        .reads([](const LoadingEkrani& c) { return engine::FieldCodec<float>::encode(c.animasyonHizi); });
}

}  // namespace game
