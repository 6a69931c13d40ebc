// A planar mirror (a wall mirror, a wet floor): whenever the surface is about to be drawn for a
// camera, the scene is drawn once more from that camera's mirrored viewpoint into a square
// texture, which the surface's reflective materials receive as "_ReflectionTex" and project.
//
// The mirror plane passes through the object's position with the object's up axis as normal.
// One hidden reflection camera exists per viewing camera; a guard shared by every mirror stops
// a reflection from rendering further reflections, so mirrors never show each other's
// reflection refreshed. Layer 4 is never drawn into a reflection.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Camera;
class RenderTexture;
class TypeRegistry;
}  // namespace engine

namespace game {

class MirrorReflection : public engine::Component {
public:
    static constexpr int kNeverReflectedLayer = 4;

    /// Draws the reflection without point and spot lights (the sun still lights it). [Default: true]
    bool m_DisablePixelLights = true;
    /// Width and height of the reflection texture. [Units: px] [Range: 16..4096] [Default: 256]
    int m_TextureSize = 256;
    /// The mirror plane is pushed this far along its normal before clipping. [Units: m] [Default: 0.07]
    float m_ClipPlaneOffset = 0.07f;
    /// Layers drawn in the reflection (layer 4 never is). [Default: all layers (-1)]
    uint32_t m_ReflectLayers = 0xFFFFFFFFu;

    // State (made at run time, never saved).
    std::vector<std::pair<engine::Handle<engine::Camera>, engine::Handle<engine::Camera>>> m_ReflectionCameras;
    engine::Handle<engine::RenderTexture> m_ReflectionTexture;
    int m_OldReflectionTextureSize = 0;
    static inline bool s_InsideRendering = false;

    void on_will_render(engine::Camera& camera) override;
    void on_disable() override;

    // Makes the texture (again, when the size changed) and the reflection camera of `current`.
    void CreateMirrorObjects(engine::Camera* currentCamera, engine::Camera*& reflectionCamera);
    // Copies clearing, sky and lens settings from `src` to `dest` (nothing without `dest`).
    static void UpdateCameraModes(const engine::Camera* src, engine::Camera* dest);
    // The mirror plane (pushed by m_ClipPlaneOffset) in `cam`'s camera space, (a, b, c, d) with the
    // kept side positive.
    glm::vec4 CameraSpacePlane(const engine::Camera& cam, const glm::vec3& pos, const glm::vec3& normal,
                               float sideSign) const;
    // The matrix that mirrors points in the plane (a, b, c, d), a x + b y + c z + d = 0.
    static void CalculateReflectionMatrix(glm::mat4& reflectionMat, const glm::vec4& plane);

private:
    int instance_id() const;
    void destroy_mirror_objects();
};

void register_mirror_reflection(engine::TypeRegistry& reg);

}  // namespace game
