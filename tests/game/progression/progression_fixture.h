// A private content folder with a build list of small scenes, an engine on a fixed step and an
// in-memory preference store: enough to load menu and level scenes the way the game does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"

namespace game::test {

// ["Stem0", "Stem1", ...] for scene-file lists of references.
std::string paths(const std::string& stem, int count);

class ProgressionTest : public ::testing::Test {
protected:
    ProgressionTest();
    ~ProgressionTest() override;

    // Replaces the file of a scene of the build list; `objects` is the JSON array of its objects.
    void write_scene(const std::string& name, const std::string& objects);
    // Loads a build scene now, as a plain load applied at once (its components start next frame).
    void enter(const std::string& name);
    void frames(int n = 1);
    // Object by path in the active or the persistent scene, hidden ones included.
    engine::SceneObject* at(const std::string& path) const;
    bool shown(const std::string& path) const;
    template <class T>
    T* component(const std::string& path) const {
        engine::SceneObject* o = at(path);
        return o ? o->get_component<T>() : nullptr;
    }

    std::string dir;
    engine::PrefStore prefs{":memory:"};
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace game::test
