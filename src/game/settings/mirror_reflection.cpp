/*
 * Renders a mirrored view of the scene into a texture when the mirror's surface is about to be
 * drawn, and hands it to the surface's materials. on_will_render drives the work: it gets or makes
 * the texture and the viewer's reflection camera, copies the viewer's settings, builds the
 * mirrored view and clipped projection, renders, and puts the changed renderer state back. A
 * static flag shared by all mirrors blocks nested reflections. Disabling the component frees what
 * was created, and a later draw makes it again.
 */
#include "game/settings/mirror_reflection.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/skybox.h"

namespace game {

namespace {
constexpr const char* kReflectionProperty = "_ReflectionTex";
constexpr int kMinTextureSize = 16;
constexpr int kMaxTextureSize = 4096;

// The index only tells object names apart; the const_cast is there because Handle takes a
// non-const pointer, and nothing is changed through it.
int id_of(const engine::Component& c) {
    return static_cast<int>(engine::Handle<engine::Component>(const_cast<engine::Component*>(&c)).id().index);
}
}  // namespace

int MirrorReflection::instance_id() const {
    return id_of(*this);
}

// Maps a point x to x - 2 (n.x + d) n, which needs a unit normal in p. With p = (0, 1, 0, -2.07),
// a height of 5 becomes -5 + 4.14 = -0.86, as far below the plane as it was above.
void MirrorReflection::CalculateReflectionMatrix(glm::mat4& m, const glm::vec4& p) {
    // glm stores columns: m[column][row].
    m[0][0] = 1.0f - 2.0f * p.x * p.x;
    m[1][0] = -2.0f * p.x * p.y;
    m[2][0] = -2.0f * p.x * p.z;
    m[3][0] = -2.0f * p.x * p.w;
    m[0][1] = -2.0f * p.y * p.x;
    m[1][1] = 1.0f - 2.0f * p.y * p.y;
    m[2][1] = -2.0f * p.y * p.z;
    m[3][1] = -2.0f * p.y * p.w;
    m[0][2] = -2.0f * p.z * p.x;
    m[1][2] = -2.0f * p.z * p.y;
    m[2][2] = 1.0f - 2.0f * p.z * p.z;
    m[3][2] = -2.0f * p.z * p.w;
    m[0][3] = 0.0f;
    m[1][3] = 0.0f;
    m[2][3] = 0.0f;
    m[3][3] = 1.0f;
}

// The point goes in with w = 1 and the normal with w = 0, so translation moves only the point.
// With a camera-space point (0, 0, -5) and normal (0, 0, 1) the result is (0, 0, 1, 5): a point at
// z = -3 scores 2 and is kept, one at z = -6 scores -1.
glm::vec4 MirrorReflection::CameraSpacePlane(const engine::Camera& cam, const glm::vec3& pos, const glm::vec3& normal,
                                             float sideSign) const {
    const glm::vec3 offset_pos = pos + normal * m_ClipPlaneOffset;
    const glm::mat4 m = cam.world_to_camera_matrix();
    const glm::vec3 cpos = glm::vec3(m * glm::vec4(offset_pos, 1.0f));
    const glm::vec3 cnormal = glm::normalize(glm::vec3(m * glm::vec4(normal, 0.0f))) * sideSign;
    return {cnormal, -glm::dot(cpos, cnormal)};
}

void MirrorReflection::UpdateCameraModes(const engine::Camera* src, engine::Camera* dest) {
    if (!dest || !src) return;
    dest->clearFlags = src->clearFlags;
    dest->backgroundColor = src->backgroundColor;
    // The sky matters only when the viewer clears with it. A viewer whose own Skybox is absent or
    // disabled turns the copy's off, so no sky from an earlier draw stays.
    if (src->clearFlags == engine::Camera::kClearSkybox) {
        auto* sky = src->object().get_component<engine::Skybox>();
        auto* mysky = dest->object().get_component<engine::Skybox>();
        if (mysky) {
            if (sky && sky->is_active_and_enabled()) {
                mysky->set_enabled(true);
                mysky->copy_from(*sky);
            } else {
                mysky->set_enabled(false);
            }
        }
    }
    dest->farClipPlane = src->farClipPlane;
    dest->nearClipPlane = src->nearClipPlane;
    dest->orthographic = src->orthographic;
    dest->fieldOfView = src->fieldOfView;
    dest->keepWidthBelowAspect = src->keepWidthBelowAspect;
    dest->set_aspect(src->aspect());
    dest->orthographicSize = src->orthographicSize;
}

void MirrorReflection::CreateMirrorObjects(engine::Camera* currentCamera, engine::Camera*& reflectionCamera) {
    reflectionCamera = nullptr;
    const int size = std::clamp(m_TextureSize, kMinTextureSize, kMaxTextureSize);
    // The size asked for is compared, not the clamped one: a value of 5000 makes a 4096 texture
    // once and is remembered as 5000, so later draws keep that texture.
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        if (engine::RenderTexture* old = m_ReflectionTexture.get()) {
            old->release();  // at once, not at the end of the frame
            old->object().destroy();
        }
        const std::string name = "__MirrorReflection" + std::to_string(instance_id());
        engine::SceneObject* holder = engine().create_object(name);
        auto* tex = holder->add_component<engine::RenderTexture>();
        tex->name = name;
        tex->depth = 16;
        tex->set_size(size, size);
        m_ReflectionTexture = engine::Handle<engine::RenderTexture>(tex);
        m_OldReflectionTextureSize = m_TextureSize;
    }

    // Cameras that are gone leave stale entries; drop them (and their reflection cameras).
    for (auto it = m_ReflectionCameras.begin(); it != m_ReflectionCameras.end();) {
        if (!it->first) {
            if (engine::Camera* refl = it->second.get()) refl->object().destroy();
            it = m_ReflectionCameras.erase(it);
        } else {
            ++it;
        }
    }
    const engine::Handle<engine::Camera> key(currentCamera);
    // An entry counts only while its reflection camera still exists; otherwise the code below
    // makes a new one.
    for (const auto& [viewer, refl] : m_ReflectionCameras) {
        if (viewer == key && refl) {
            reflectionCamera = refl.get();
            return;
        }
    }
    const std::string name =
        "Mirror Refl Camera id" + std::to_string(instance_id()) + " for " + std::to_string(id_of(*currentCamera));
    engine::SceneObject* go = engine().create_object(name);
    go->transform().set_position_and_rotation(transform().position(), transform().rotation());
    // UpdateCameraModes copies a sky only into a Skybox that is already there.
    go->add_component<engine::Skybox>();
    auto* cam = go->add_component<engine::Camera>();
    cam->set_enabled(false);  // renders only when told
    // (No lens flares exist in this engine, so the flare layer of the original setup has no counterpart.)
    m_ReflectionCameras.emplace_back(key, engine::Handle<engine::Camera>(cam));
    reflectionCamera = cam;
}

void MirrorReflection::on_will_render(engine::Camera& camera) {
    if (!is_active_and_enabled()) return;
    auto* rend = object().get_component<engine::MeshRenderer>();
    if (!rend || !rend->is_active_and_enabled() || rend->materials().empty()) return;
    engine::Camera* cam = engine::Camera::current();
    if (!cam) cam = &camera;
    // The render call below can bring this method up again for a mirror in view. Returning here,
    // before anything is created or changed, ends that recursion; the flag has to be cleared at
    // the end or no mirror would refresh again.
    if (s_InsideRendering) return;
    s_InsideRendering = true;

    engine::Camera* reflectionCamera = nullptr;
    CreateMirrorObjects(cam, reflectionCamera);

    const glm::vec3 pos = transform().position();
    const glm::vec3 normal = transform().up();
    engine::Renderer* renderer = engine().renderer();
    const int old_pixel_lights = renderer ? renderer->pixel_light_count() : 0;
    if (m_DisablePixelLights && renderer) renderer->set_pixel_light_count(0);

    UpdateCameraModes(cam, reflectionCamera);

    // The same pushed-out plane as in CameraSpacePlane. At height 2 with an upward normal and an
    // offset of 0.07, d is -2.07.
    const float d = -glm::dot(normal, pos) - m_ClipPlaneOffset;
    const glm::vec4 reflection_plane(normal, d);
    glm::mat4 reflection(1.0f);
    CalculateReflectionMatrix(reflection, reflection_plane);
    const glm::vec3 old_pos = cam->eye_position();
    const glm::vec3 new_pos = glm::vec3(reflection * glm::vec4(old_pos, 1.0f));
    // Mirrors the world first and then applies the viewer's own view. This must precede
    // CameraSpacePlane, which reads the matrix back.
    reflectionCamera->set_world_to_camera_matrix(cam->world_to_camera_matrix() * reflection);

    const glm::vec4 clip_plane = CameraSpacePlane(*reflectionCamera, pos, normal, 1.0f);
    // The oblique projection puts the near plane on the mirror, so objects behind the mirror
    // surface do not appear in the reflection.
    reflectionCamera->set_projection_matrix(cam->calculate_oblique_matrix(clip_plane));

    reflectionCamera->cullingMask = m_ReflectLayers & ~engine::layers::bit(kNeverReflectedLayer);
    reflectionCamera->set_target_texture(m_ReflectionTexture.get());

    // A mirrored view flips the winding of every face it draws.
    const bool old_invert = renderer && renderer->invert_culling;
    // Toggled rather than set to true, so a view that is already inverted becomes normal again for
    // its mirror image.
    if (renderer) renderer->invert_culling = !old_invert;
    engine::Transform& rt = reflectionCamera->transform();
    rt.set_position(new_pos);
    const glm::vec3 euler = cam->transform().euler_angles();
    rt.set_euler_angles({0.0f, euler.y, euler.z});
    reflectionCamera->render();
    rt.set_position(old_pos);
    if (renderer) renderer->invert_culling = old_invert;

    engine::RenderTexture* tex = m_ReflectionTexture.get();
    for (engine::Material& m : rend->materials()) {
        if (m.has_property(kReflectionProperty)) m.set_texture(kReflectionProperty, tex);
    }

    if (m_DisablePixelLights && renderer) renderer->set_pixel_light_count(old_pixel_lights);
    s_InsideRendering = false;
}

// Handles are checked before use, so objects already gone are skipped. The emptied texture handle
// makes CreateMirrorObjects build a new one if the mirror is drawn again.
void MirrorReflection::destroy_mirror_objects() {
    if (engine::RenderTexture* tex = m_ReflectionTexture.get()) {
        tex->release();
        tex->object().destroy();
    }
    m_ReflectionTexture = {};
    for (auto& [viewer, refl] : m_ReflectionCameras) {
        if (engine::Camera* c = refl.get()) c->object().destroy();
    }
    m_ReflectionCameras.clear();
    m_OldReflectionTextureSize = 0;
}

void MirrorReflection::on_disable() {
    destroy_mirror_objects();
}

void register_mirror_reflection(engine::TypeRegistry& reg) {
    reg.add<MirrorReflection>("MirrorReflection")
        .field("m_DisablePixelLights", &MirrorReflection::m_DisablePixelLights)
        .field_custom("m_TextureSize", "int",
                      [](MirrorReflection& c, const nlohmann::json& j, engine::RefResolver& r, std::string& err) {
                          // Decoded into a local first, so a rejected value leaves the component's
                          // size as it was.
                          int v = 0;
                          if (!engine::FieldCodec<int>::decode(j, v, r, err)) return false;
                          if (v < kMinTextureSize || v > kMaxTextureSize) {
                              err = "texture size " + std::to_string(v) + " is outside 16..4096";
                              return false;
                          }
                          c.m_TextureSize = v;
                          return true;
                      })
        .reads([](const MirrorReflection& c) { return nlohmann::json(c.m_TextureSize); })
        .field("m_ClipPlaneOffset", &MirrorReflection::m_ClipPlaneOffset)
        .field_custom("m_ReflectLayers", "layer mask",
                      [](MirrorReflection& c, const nlohmann::json& j, engine::RefResolver&, std::string& err) {
                          if (!j.is_number_integer()) {
                              err = "expected a layer mask (an integer, -1 for all layers)";
                              return false;
                          }
                          const auto v = j.get<int64_t>();
                          // Accepts a mask written either signed or unsigned. The cast wraps
                          // modulo 2^32, so -1 and 4294967295 both become all layers.
                          if (v < -2147483648LL || v > 4294967295LL) {
                              err = "layer mask out of range";
                              return false;
                          }
                          c.m_ReflectLayers = static_cast<uint32_t>(v);
                          return true;
                      })
        .reads([](const MirrorReflection& c) {
            // All layers are written back as -1, other masks as their unsigned number; the reader
            // above accepts both.
            return c.m_ReflectLayers == ~0u ? nlohmann::json(-1) : nlohmann::json(c.m_ReflectLayers);
        });
}

}  // namespace game
