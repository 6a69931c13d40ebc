// Skid marks: a wheel that slides sideways lays a dark trail on the ground and plays the skid
// sound; the trail stays a while after the slide, fades out and is removed.
//
// Bounds: each wheel keeps at most kTrailsPerWheel trails (starting one more takes over its
// oldest), and each trail holds at most SkidTrail::kMaxPoints points, so any amount of
// handbrake turning costs at most kTrailsPerWheel draw calls and a fixed amount of memory
// per wheel. A wheel builds its trails from the template only the first kTrailsPerWheel
// times: a trail that has faded out is hidden and laid again by the wheel's next skid, so a
// skid starting costs no template build once the wheel has its set.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class MeshRenderer;
class TypeRegistry;
class WheelCollider;
struct MeshData;
}  // namespace engine

namespace game {

class SkidMarks : public engine::Component {
public:
    static constexpr std::size_t kTrailsPerWheel = 8;

    /// The wheel that skids. [Default: none]
    engine::Handle<engine::WheelCollider> CorrespondingCollider;
    /// Template of the trail object (its SkidTrail lays and fades the mark). [Default: ""]
    std::string skidMarkPrefab;
    /// Sideways slip above which a skid starts. [Limit: > offSlip] [Default: 0.07]
    float onSlip = 0.07f;
    /// Sideways slip at or below which the skid ends. [Limit: >= 0] [Default: 0.01]
    float offSlip = 0.01f;
    /// Played while skidding. [Default: none]
    engine::Handle<engine::AudioSource> skidSound;
    /// Logs the sideways slip every frame. [Default: false]
    bool debug = false;
    /// A skid is going on. [State]
    bool skiding = false;
    /// The trail of the current skid. [State]
    engine::ObjectRef skid;
    /// The road effect of the last skid that began on a road. [State]
    engine::ObjectRef road;
    /// Template of a road effect (dust, smoke) spawned when a skid begins on a "Road"; "" for
    /// none. [Default: ""]
    std::string roadFX;

    void update() override;
    // Hidden trails waiting for the next skid go with the wheel; trails still on the ground
    // fade out and go by themselves.
    void on_destroy() override;

private:
    void begin_skid(const glm::vec3& at, const glm::quat& rotation, engine::SceneObject* ground);
    // The trail of the next slot: the slot's own one laid again, or a new copy of the template.
    engine::SceneObject* next_trail(const glm::vec3& at, const glm::quat& rotation);
    engine::SceneObject* spawn(const std::string& templ, const glm::vec3& at, const glm::quat& rotation);

    std::array<engine::ObjectRef, kTrailsPerWheel> trails_;
    std::size_t next_trail_ = 0;
};

class SkidTrail : public engine::Component {
public:
    static constexpr std::size_t kMaxPoints = 160;
    // A new point every this many metres of travel.
    static constexpr float kPointSpacing = 0.25f;
    // Width of the mark on the ground, about a tyre's.
    static constexpr float kWidth = 0.22f;

    /// Seconds the mark stays at full strength once it leaves the wheel. [Units: s] [Limit: >= 0] [Default: 4]
    float persistTime = 4.0f;
    /// Seconds it takes to fade out after that. [Units: s] [Limit: >= 0] [Default: 2]
    float fadeDuration = 2.0f;

    void awake() override;
    void late_update() override;

    std::size_t point_count() const { return points_.size(); }

    // Kept by a wheel: once faded out the trail hides instead of going, and the wheel lays it
    // again with Restart (already shown, at the wheel). Without a keeper, or once the keeper is
    // gone, a faded trail is destroyed.
    void KeepFor(SkidMarks* keeper);
    void Restart();
    bool faded() const { return faded_; }

private:
    engine::Routine Fade();
    engine::MeshRenderer* ribbon() const;
    void rebuild_ribbon(engine::MeshRenderer& r);

    std::vector<glm::vec3> points_;
    engine::Handle<SkidMarks> keeper_;
    engine::Color color_{};  // the ribbon's colour as built, restored when laid again
    engine::RoutineHandle fade_{};
    bool faded_ = false;
};

void register_skid_types(engine::TypeRegistry& reg);

}  // namespace game
