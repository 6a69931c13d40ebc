/*
 * Turns a wheel's sideways slip into skid sound and fading ribbons on the ground. SkidMarks reads
 * the wheel each frame, starts or ends a skid, and moves the current trail object along the
 * contact point. SkidTrail samples that object's position into points and rebuilds a flat ribbon
 * from them, while its Fade routine waits for the trail to be detached from its parent before
 * counting down. The two share the trail's life: the wheel keeps its trails in a ring of slots,
 * and a faded trail hides itself for reuse as long as its keeper exists.
 */
#include "game/vehicle/skid_marks.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"

namespace game {

namespace {
// The mark is laid just above the contact point so it never flickers into the road surface.
constexpr float kLift = 0.02f;
}  // namespace

// SkidMarks -----------------------------------------------------------------------------------

void SkidMarks::update() {
    engine::WheelCollider* wheel = CorrespondingCollider.get();
    if (!wheel) return;  // the wheel is gone: nothing to read this frame
    engine::WheelHit hit;
    const bool grounded = wheel->get_ground_hit(hit);
    if (debug) engine::log::info("sideways slip " + std::to_string(hit.sideways_slip));
    // A wheel off the ground counts as slip 0, which ends a skid, since offSlip is not negative.
    const float s = grounded ? std::fabs(hit.sideways_slip) : 0.0f;
    // The mark follows the tyre's contact with the ground, not the hub above it.
    const glm::vec3 at = grounded ? hit.point + hit.normal * kLift : wheel->transform().position();
    const glm::quat rotation = wheel->transform().rotation();

    // Two thresholds keep a slip near the limit from switching the skid on and off. With 0.07 and
    // 0.01, a skid starts at 0.08, is still on at 0.05 and ends at 0.01; a slip of 0.05 does not
    // start one.
    if (s > onSlip) {
        if (skiding) {
            for (engine::SceneObject* o : {skid.get(), road.get()}) {
                if (!o) continue;
                // Detaching is what lets the trail's Fade routine go on to its countdown.
                o->set_parent(nullptr, true);
                o->transform().set_position(at);
            }
        } else {
            begin_skid(at, rotation, hit.collider ? &hit.collider->object() : nullptr);
        }
    } else if (s <= offSlip) {
        skiding = false;
        if (engine::AudioSource* sound = skidSound.get(); sound && sound->is_playing()) sound->stop();
    }
}

void SkidMarks::begin_skid(const glm::vec3& at, const glm::quat& rotation, engine::SceneObject* ground) {
    if (engine::AudioSource* sound = skidSound.get(); sound && !sound->is_playing()) sound->play();
    engine::SceneObject* trail = next_trail(at, rotation);
    if (trail) trail->set_name("skid");
    skid = engine::ObjectRef(trail);
    // The slot takes the trail even if it is null (no template); next_trail() then tries to build
    // one when the ring comes round.
    trails_[next_trail_] = skid;
    // Slots are used in turn, 7 being followed by 0, so the next slot holds the oldest trail.
    next_trail_ = (next_trail_ + 1) % kTrailsPerWheel;
    if (ground && ground->compare_tag("Road") && !roadFX.empty()) {
        if (engine::SceneObject* fx = spawn(roadFX, at, rotation)) road = engine::ObjectRef(fx);
    }
    skiding = true;
}

engine::SceneObject* SkidMarks::next_trail(const glm::vec3& at, const glm::quat& rotation) {
    engine::SceneObject* trail = trails_[next_trail_].get();
    SkidTrail* kept = trail ? trail->get_component<SkidTrail>() : nullptr;
    if (!kept) {
        // A slot still empty (or holding something that is not a trail): a copy of the template.
        if (trail) trail->destroy();
        trail = spawn(skidMarkPrefab, at, rotation);
        // Naming this wheel as keeper is what makes the trail hide for reuse instead of destroying
        // itself.
        if (SkidTrail* fresh = trail ? trail->get_component<SkidTrail>() : nullptr) fresh->KeepFor(this);
        return trail;
    }
    // The slot's trail, faded out and hidden or (every slot taken) the oldest one still on the
    // ground, laid again from the wheel.
    engine::WheelCollider* wheel = CorrespondingCollider.get();
    // The parent must be back before Restart(), or the new Fade routine would find none and start
    // its countdown at once. The position and rotation are set after it, so the new parent cannot
    // shift them.
    trail->set_parent(wheel ? &wheel->object() : &object(), false);
    trail->transform().set_position(at);
    trail->transform().set_rotation(rotation);
    trail->set_active(true);
    kept->Restart();
    return trail;
}

void SkidMarks::on_destroy() {
    for (engine::ObjectRef& ref : trails_) {
        engine::SceneObject* trail = ref.get();
        if (!trail) continue;
        // A faded trail has finished its Fade routine, so nothing else would remove it. One not
        // yet faded finds its keeper gone at the end of the fade and destroys itself.
        const SkidTrail* t = trail->get_component<SkidTrail>();
        if (t && t->faded()) trail->destroy();
    }
}

engine::SceneObject* SkidMarks::spawn(const std::string& templ, const glm::vec3& at, const glm::quat& rotation) {
    if (templ.empty()) return nullptr;
    engine::WheelCollider* wheel = CorrespondingCollider.get();
    return engine().scenes().instantiate(templ, at, rotation, wheel ? &wheel->object() : &object());
}

// SkidTrail -----------------------------------------------------------------------------------

void SkidTrail::awake() {
    points_.reserve(kMaxPoints);
    if (engine::MeshRenderer* r = ribbon()) {
        // Taken before any fade has lowered the alpha, so that Restart() can bring back the full
        // colour.
        color_ = r->material().color;
        rebuild_ribbon(*r);  // nothing drawn before the first point
    }
    fade_ = start_routine(Fade());
}

void SkidTrail::KeepFor(SkidMarks* keeper) {
    keeper_ = engine::Handle<SkidMarks>(keeper);
}

void SkidTrail::Restart() {
    // A trail taken over while still on the ground may be partway through its old Fade, which
    // would go on dimming the new mark and then hide it.
    stop_routine(fade_);
    faded_ = false;
    // Without this the ribbon would join the end of the old mark to the start of the new one.
    points_.clear();
    if (engine::MeshRenderer* r = ribbon()) {
        r->material().color = color_;
        // Nothing drawn until the first point: one empty mesh serves every trail.
        static const std::shared_ptr<const engine::MeshData> none = [] {
            auto m = std::make_shared<engine::MeshData>();
            m->compute_bounds();
            return m;
        }();
        r->set_custom_mesh(none);
    }
    fade_ = start_routine(Fade());
}

engine::MeshRenderer* SkidTrail::ribbon() const {
    return object().get_component_in_children<engine::MeshRenderer>(true);
}

// Looks for the parent once a second, so the countdown can begin up to about a second after the
// trail is detached. The renderer is fetched again after each wait because it may have gone in the
// meantime.
engine::Routine SkidTrail::Fade() {
    while (object().parent()) co_await engine::wait_seconds(1.0);
    engine::MeshRenderer* r = ribbon();
    const engine::Color start = r ? r->material().color : engine::Color::white();
    co_await engine::wait_seconds(persistTime);
    const double t0 = engine().time().time;
    while (engine().time().time < t0 + fadeDuration) {
        // Goes from 0 to 1 over fadeDuration: with 2 s, half a second in gives 0.25 and leaves 75%
        // of the starting alpha. A duration of 0 skips the loop altogether.
        const float f = fadeDuration > 0.0f
                            ? std::clamp(static_cast<float>((engine().time().time - t0) / fadeDuration), 0.0f, 1.0f)
                            : 1.0f;
        if ((r = ribbon())) r->material().color = engine::Color{start.r, start.g, start.b, start.a * (1.0f - f)};
        co_await engine::wait_next_frame();
    }
    if (!keeper_) {
        object().destroy();
        co_return;
    }
    // Faded out: hidden until the wheel lays it again.
    faded_ = true;
    object().set_active(false);
}

void SkidTrail::late_update() {
    engine::MeshRenderer* r = ribbon();
    if (!r) return;
    // The ribbon's points are in world space: its object stays at the world origin while the
    // trail object itself is carried along by the wheel.
    if (&r->object() != &object()) {
        // Done only for a ribbon on a child object; resetting the trail's own transform would lose
        // the position sampled below.
        engine::Transform& t = r->object().transform();
        t.set_position(glm::vec3(0.0f));
        t.set_rotation(glm::quat(1, 0, 0, 0));
    }
    const glm::vec3 head = transform().position();
    // Until the head has moved 0.25 m from the last point, the mesh is left as it is.
    if (!points_.empty() && glm::distance(points_.back(), head) < kPointSpacing) return;
    // At 160 points the oldest is dropped, so a long mark shortens from its start.
    if (points_.size() == kMaxPoints) points_.erase(points_.begin());
    points_.push_back(head);
    rebuild_ribbon(*r);
}

void SkidTrail::rebuild_ribbon(engine::MeshRenderer& r) {
    // A new mesh each time, never a change to the present one, which may be the empty mesh shared
    // by all trails.
    auto mesh = std::make_shared<engine::MeshData>();
    // One point has no direction, and the division for v below needs at least two.
    if (points_.size() >= 2) {
        mesh->vertices.reserve(points_.size() * 2);
        mesh->indices.reserve((points_.size() - 1) * 6);
        for (std::size_t i = 0; i < points_.size(); ++i) {
            // The direction runs from the previous point to the next one, which smooths the bends;
            // the first and last points use their single neighbour.
            const glm::vec3 along = points_[std::min(i + 1, points_.size() - 1)] - points_[i == 0 ? 0 : i - 1];
            // Up crossed with the direction gives a level vector across the mark: travel along +z
            // gives +x, scaled to 0.11, half the width. Straight up or down gives no such vector,
            // so the x axis stands in.
            glm::vec3 side = glm::cross(glm::vec3(0, 1, 0), along);
            const float len = glm::length(side);
            side = len > 1e-4f ? side / len * (kWidth * 0.5f) : glm::vec3(kWidth * 0.5f, 0, 0);
            const float v = static_cast<float>(i) / static_cast<float>(points_.size() - 1);
            mesh->vertices.push_back({points_[i] - side, {0, 1, 0}, {0, v}});
            mesh->vertices.push_back({points_[i] + side, {0, 1, 0}, {1, v}});
        }
        // Each pair of neighbouring points makes a quad of two triangles; a and b are the edges at
        // point i, c and d those at the next.
        for (uint32_t i = 0; i + 1 < points_.size(); ++i) {
            const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            // Wound so the face points up whichever way the car was sliding.
            const glm::vec3 n = glm::cross(mesh->vertices[b].position - mesh->vertices[a].position,
                                           mesh->vertices[c].position - mesh->vertices[a].position);
            // For travel along +z, b - a is +x and c - a is +z, so n.y is negative and the second
            // order, a c b, is used.
            if (n.y >= 0.0f) {
                mesh->indices.insert(mesh->indices.end(), {a, b, c, b, d, c});
            } else {
                mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
            }
        }
    }
    mesh->compute_bounds();
    r.set_custom_mesh(std::move(mesh));
}

void register_skid_types(engine::TypeRegistry& reg) {
    // offSlip must not be negative: the slip is compared as an absolute value, so a skid could
    // then never end.
    reg.add<SkidMarks>("SkidMarks")
        .field("CorrespondingCollider", &SkidMarks::CorrespondingCollider)
        .field("skidMarkPrefab", &SkidMarks::skidMarkPrefab)
        .field("onSlip", &SkidMarks::onSlip)
        .range(0, 1e9)
        .field("offSlip", &SkidMarks::offSlip)
        .range(0, 1e9)
        .field("skidSound", &SkidMarks::skidSound)
        .field("debug", &SkidMarks::debug)
        .field("skiding", &SkidMarks::skiding)
        .state()
        .field("skid", &SkidMarks::skid)
        .state()
        .field("road", &SkidMarks::road)
        .state()
        .field("roadFX", &SkidMarks::roadFX);
    reg.add<SkidTrail>("SkidTrail")
        .field("persistTime", &SkidTrail::persistTime)
        .range(0, 1e9)
        .unit("s")
        .field("fadeDuration", &SkidTrail::fadeDuration)
        .range(0, 1e9)
        .unit("s");
}

}  // namespace game
