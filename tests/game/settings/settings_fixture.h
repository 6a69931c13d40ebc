// An engine on a fixed step with an in-memory store and a headless renderer, for the settings
// components (built in code: a camera tagged "MainCamera", a SettingsLoader, widgets).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/settings/settings_loader.h"

namespace game::test {

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        register_game_types();
        eng.set_prefs(&prefs);
        eng.add_module(&renderer);
        engine::SceneObject* cam = eng.create_object("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<engine::Camera>();
        loader = eng.create_object("SettingsLoader")->add_component<SettingsLoader>();
    }
    ~SettingsTest() override { eng.remove_module(&renderer); }

    template <class W>
    W* widget(const std::string& name) {
        return eng.create_object(name)->add_component<W>();
    }
    // A component whose scene fields `setup` fills before it wakes, as a scene load does.
    template <class T, class F>
    T* made(const std::string& name, F setup) {
        engine::SceneObject* o = eng.create_object(name);
        o->set_active(false);
        T* c = o->add_component<T>();
        setup(*c);
        o->set_active(true);
        return c;
    }
    engine::Dropdown* dropdown(const std::string& name, int entries) {
        auto* d = widget<engine::Dropdown>(name);
        for (int i = 0; i < entries; ++i) d->options.push_back("Entry " + std::to_string(i));
        return d;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.run_frame();
    }

    engine::PrefStore prefs{":memory:"};
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::Renderer renderer{nullptr};
    engine::Camera* camera = nullptr;
    SettingsLoader* loader = nullptr;
};

}  // namespace game::test
