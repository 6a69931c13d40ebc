/*
 * Predicts where the four wheels of a parked or moving car will roll and lays thin boxes along
 * those paths. The build routine measures the wheels once in car space and creates the marks; each
 * late update then reads the steering angle and direction and moves the same marks through
 * predicted_point. Until the build has finished, the mark list is empty and the update does
 * nothing.
 */
#include "game/vehicle/parking_guide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_state/player_options.h"
#include "game/game_state/run_recorder.h"

namespace game {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;
constexpr engine::Color kFrontMarks{1.0f, 0.85f, 0.1f, 0.8f};
constexpr engine::Color kRearMarks{0.2f, 0.8f, 1.0f, 0.8f};

}  // namespace

// With wheelbase 2.6, steering 45 degrees and distance 2.6, the radius is 2.6 and the turn 1
// radian, so the origin moves to about x 1.19, z 2.19: ahead and to the right. Steering left makes
// both radius and turn negative, so the same formula bends the other way. The clamp keeps the
// tangent away from its jump at 90 degrees.
glm::vec3 predicted_point(glm::vec3 point, float wheelbase, float steer_deg, float distance) {
    const float t = std::tan(std::clamp(steer_deg, -80.0f, 80.0f) * kDeg);
    // Nearly straight wheels would put the centre at infinity, so the division below is skipped
    // and the point simply moves along z.
    if (std::abs(t) < 1e-4f || !(wheelbase > 0.0f)) return point + glm::vec3(0.0f, 0.0f, distance);
    // The turn's centre lies on the rear axle's line, wheelbase / tan(steer) to the right.
    const float radius = wheelbase / t;
    const glm::vec2 centre{radius, 0.0f};
    const float turn = distance / radius;  // radians, clockwise seen from above
    const glm::vec2 p = glm::vec2(point.x, point.z) - centre;
    const float c = std::cos(turn), s = std::sin(turn);
    const glm::vec2 q{p.x * c + p.y * s, -p.x * s + p.y * c};
    return {centre.x + q.x, point.y, centre.y + q.y};
}

void ParkingGuide::start() {
    // Only where the player parks (not under the garage's showroom car).
    if (current_level(engine()).empty()) return;
    // The option is read once, here; without it no marks are created and late_update returns
    // early.
    if (engine().has_prefs() && options::option(engine().prefs(), options::kParkingGuide) != 0) start_routine(build());
}

engine::Routine ParkingGuide::build() {
    co_await engine::wait_end_of_frame();  // the car's wheels are fitted in its first frame
    auto* car = object().get_component<engine::kit::VehicleController>();
    if (!car || car->wheels.size() < 4) co_return;
    car_ = car;
    wheels_.clear();
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::WheelCollider* w = car->wheels[i].get();
        if (!w) co_return;
        glm::vec3 p = transform().inverse_transform_point(w->transform().position());
        // The wheel's centre less its radius is the ground; the small lift keeps the mark from
        // sinking into the surface.
        p.y = p.y - w->radius + 0.03f;  // on the ground, a little above it
        wheels_.push_back(p);
    }
    // Wheels 0 and 1 are taken as the front pair, 2 and 3 as the rear.
    rear_axle_z_ = (wheels_[2].z + wheels_[3].z) * 0.5f;
    // The floor of 0.5 keeps the wheelbase positive, as predicted_point needs for a turn.
    wheelbase_ = std::max(0.5f, (wheels_[0].z + wheels_[1].z) * 0.5f - rear_axle_z_);
    const int n = std::clamp(marks, 2, 40);
    engine::SceneObject* root = engine().create_object("ParkingGuide", &object());
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        for (int i = 0; i < n; ++i) {
            engine::SceneObject* m = engine().create_object("Mark", root);
            auto* r = m->add_component<engine::MeshRenderer>();
            r->set_mesh(engine::MeshKind::Box);
            r->material().color = wheel < 2 ? kFrontMarks : kRearMarks;
            r->castShadows = false;
            // Marks are stored wheel by wheel, n in a row; late_update's index relies on this
            // order.
            marks_.emplace_back(m);
        }
    }
}

void ParkingGuide::late_update() {
    const engine::kit::VehicleController* car = car_.get();
    if (!car || marks_.empty()) return;
    // Counted from the marks that exist, so changing the field after the build cannot push the
    // index out of range.
    const int n = static_cast<int>(marks_.size() / 4);
    const float steer = car->wheels[0] ? car->wheels[0]->steer_angle : 0.0f;
    const float direction = car->is_reversing() || car->motor_input() < 0.0f ? -1.0f : 1.0f;
    const float step = std::max(0.1f, length) / static_cast<float>(n);
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        // predicted_point measures from the rear axle, so its z is taken off here and added back
        // to the midpoint below.
        const glm::vec3 from = wheels_[wheel] - glm::vec3(0.0f, 0.0f, rear_axle_z_);
        for (int i = 0; i < n; ++i) {
            const float s0 = direction * step * static_cast<float>(i);
            const glm::vec3 a = predicted_point(from, wheelbase_, steer, s0);
            // Each mark covers 60% of its step: with length 5 and 12 marks, a step is about 0.42
            // m, the mark 0.25 m and the rest a gap.
            const glm::vec3 b = predicted_point(from, wheelbase_, steer, s0 + direction * step * 0.6f);
            engine::SceneObject* m = marks_[wheel * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)].get();
            if (!m) continue;
            const glm::vec3 mid = (a + b) * 0.5f + glm::vec3(0.0f, 0.0f, rear_axle_z_);
            const glm::vec3 d = b - a;
            m->transform().set_local_position(mid);
            m->transform().set_local_rotation(glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0.0f, 1.0f, 0.0f)));
            m->transform().set_local_scale({0.14f, 0.02f, std::max(0.01f, glm::length(d))});
        }
    }
}

void register_parking_guide(engine::TypeRegistry& reg) {
    reg.add<ParkingGuide>("ParkingGuide").field("length", &ParkingGuide::length).field("marks", &ParkingGuide::marks);
}

}  // namespace game
