// The shapes a traffic lamp shows over its colour with the colour-blind-safe option on: a tick
// while it lets traffic go, a cross while it stops it, so the lamp's state is never told by
// colour alone (the same marks as the bay icon's). Dark bars on the lamp's glowing part, made
// in the lamp's own space (a sphere of radius 0.5 about its origin) on its front (+z) and, with
// `all_sides`, on its back and sides too (a lamp seen from every street of its junction).
#pragma once

#include "engine/core/handle.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace game {

class LampMarks {
public:
    // Builds both marks under `lamp`, hidden. Building again replaces nothing: once is enough.
    void build(engine::Engine& eng, engine::SceneObject& lamp, bool all_sides);
    // Shows the tick (go) or the cross (stop); nothing when never built.
    void show(bool go);
    void hide();
    bool built() const { return static_cast<bool>(tick_.get()); }
    engine::SceneObject* tick() const { return tick_.get(); }
    engine::SceneObject* cross() const { return cross_.get(); }

private:
    engine::ObjectRef tick_;
    engine::ObjectRef cross_;
};

}  // namespace game
