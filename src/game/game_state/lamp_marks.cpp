#include "game/game_state/lamp_marks.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"

namespace game {
namespace {

// One stroke of a mark, from and to, as a player facing the lamp sees it (x to the right, y up,
// lamp units).
struct Stroke {
    glm::vec2 from, to;
};
// A tick: a short stroke down to the right, a long one up to the right.
constexpr Stroke kTick[] = {{{-0.30f, 0.02f}, {-0.10f, -0.20f}}, {{-0.10f, -0.20f}, {0.30f, 0.24f}}};
// A cross: two strokes corner to corner.
constexpr Stroke kCross[] = {{{-0.25f, -0.25f}, {0.25f, 0.25f}}, {{-0.25f, 0.25f}, {0.25f, -0.25f}}};

constexpr float kThickness = 0.13f;
constexpr float kDepth = 0.08f;
constexpr float kFace = 0.5f;  // the lamp's face, in front of its middle
constexpr engine::Color kInk{0.06f, 0.07f, 0.10f, 1.0f};

engine::SceneObject* make_mark(engine::Engine& eng, engine::SceneObject& lamp, const char* name,
                               const Stroke (&strokes)[2], bool all_sides) {
    engine::SceneObject* mark = eng.create_object(name, &lamp);
    // The front (+z) and, with all sides, the three others, each read the right way round by
    // someone looking at it: the face's right-hand side is the lamp's -x turned with the face.
    const int faces = all_sides ? 4 : 1;
    for (int face = 0; face < faces; ++face) {
        const glm::quat turn = glm::angleAxis(glm::radians(90.0f * static_cast<float>(face)), glm::vec3(0, 1, 0));
        for (const Stroke& s : strokes) {
            const glm::vec2 d = s.to - s.from;
            const glm::vec2 mid = (s.from + s.to) * 0.5f;
            const float length = glm::length(d) + kThickness;
            engine::SceneObject* bar = eng.create_object("Stroke", mark);
            bar->transform().set_local_position(turn * glm::vec3(-mid.x, mid.y, kFace));
            bar->transform().set_local_rotation(turn * glm::angleAxis(std::atan2(d.y, -d.x), glm::vec3(0, 0, 1)));
            bar->transform().set_local_scale({length, kThickness, kDepth});
            auto* r = bar->add_component<engine::MeshRenderer>();
            r->set_mesh(engine::MeshKind::Box);
            engine::Material& m = r->material();
            m.color = kInk;
            m.unlit = true;
            r->castShadows = false;
        }
    }
    mark->set_active(false);
    return mark;
}

}  // namespace

void LampMarks::build(engine::Engine& eng, engine::SceneObject& lamp, bool all_sides) {
    if (built()) return;
    tick_ = make_mark(eng, lamp, "GoMark", kTick, all_sides);
    cross_ = make_mark(eng, lamp, "StopMark", kCross, all_sides);
}

void LampMarks::show(bool go) {
    if (engine::SceneObject* t = tick_.get()) t->set_active(go);
    if (engine::SceneObject* c = cross_.get()) c->set_active(!go);
}

void LampMarks::hide() {
    if (engine::SceneObject* t = tick_.get()) t->set_active(false);
    if (engine::SceneObject* c = cross_.get()) c->set_active(false);
}

}  // namespace game
