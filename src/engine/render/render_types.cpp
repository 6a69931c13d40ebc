#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/skybox.h"

namespace engine {

// Scene form of a material: {"color": [...], "emission": [...], "intensity": 1, "texture": "x",
// "unlit": false, "reflective": false, "name": "Paint"}; every key optional.
template <>
struct FieldCodec<Material> {
    static const char* label() { return "material"; }
    static bool decode(const nlohmann::json& j, Material& out, RefResolver& r, std::string& err) {
        if (!j.is_object()) {
            err = "expected a material object";
            return false;
        }
        Material m;
        for (const auto& [key, value] : j.items()) {
            bool ok = true;
            if (key == "name") {
                ok = FieldCodec<std::string>::decode(value, m.name, r, err);
            } else if (key == "color") {
                ok = FieldCodec<Color>::decode(value, m.color, r, err);
            } else if (key == "emission") {
                ok = FieldCodec<Color>::decode(value, m.emission, r, err);
            } else if (key == "intensity") {
                ok = FieldCodec<float>::decode(value, m.intensity, r, err);
            } else if (key == "texture") {
                ok = FieldCodec<std::string>::decode(value, m.texture, r, err);
            } else if (key == "unlit") {
                ok = FieldCodec<bool>::decode(value, m.unlit, r, err);
            } else if (key == "reflective") {
                ok = FieldCodec<bool>::decode(value, m.reflective, r, err);
            } else {
                err = "unknown material key '" + key + "'";
                return false;
            }
            if (!ok) {
                err = key + ": " + err;
                return false;
            }
        }
        out = std::move(m);
        return true;
    }
};

namespace {

using json = nlohmann::json;

// An integer field limited to [lo, hi].
template <class T>
auto int_in_range(int T::*member, int lo, int hi) {
    return [member, lo, hi](T& c, const json& j, RefResolver& r, std::string& err) {
        int v = 0;
        if (!FieldCodec<int>::decode(j, v, r, err)) return false;
        if (v < lo || v > hi) {
            err = "value " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
            return false;
        }
        c.*member = v;
        return true;
    };
}

// A material key of a renderer's first material, settable straight on the renderer.
template <class M>
auto first_material(M Material::*member) {
    return [member](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
        return FieldCodec<M>::decode(j, c.material().*member, r, err);
    };
}

// Layer masks: -1 (all layers), an unsigned 32-bit number, or a list of layer names.
bool decode_mask(const json& j, uint32_t& out, std::string& err) {
    if (j.is_array()) {
        uint32_t mask = 0;
        for (const auto& e : j) {
            if (!e.is_string()) {
                err = "expected layer names";
                return false;
            }
            const int layer = layers::from_name(e.get<std::string>());
            if (layer < 0) {
                err = "unknown layer '" + e.get<std::string>() + "'";
                return false;
            }
            mask |= layers::bit(layer);
        }
        out = mask;
        return true;
    }
    if (!j.is_number_integer()) {
        err = "expected a layer mask (integer or list of layer names)";
        return false;
    }
    const auto v = j.get<int64_t>();
    if (v < -2147483648LL || v > 4294967295LL) {
        err = "layer mask out of range";
        return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

void register_render_types(TypeRegistry& reg) {
    reg.add<MeshRenderer>("MeshRenderer")
        .field_custom("mesh", "string",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          std::string name;
                          if (!FieldCodec<std::string>::decode(j, name, r, err)) return false;
                          if (!c.set_mesh(name)) {
                              err = "unknown mesh '" + name + "' (box, cylinder, sphere, plane, cone, capsule, quad)";
                              return false;
                          }
                          return true;
                      })
        .field_custom("material", "material",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          return FieldCodec<Material>::decode(j, c.material(), r, err);
                      })
        .field_custom("materials", "list<material>",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          std::vector<Material> list;
                          if (!FieldCodec<std::vector<Material>>::decode(j, list, r, err)) return false;
                          if (list.empty()) {
                              err = "a renderer needs at least one material";
                              return false;
                          }
                          c.set_materials(std::move(list));
                          return true;
                      })
        .field_custom("color", "color", first_material(&Material::color))
        .field_custom("emission", "color", first_material(&Material::emission))
        .field_custom("intensity", "float", first_material(&Material::intensity))
        .field_custom("texture", "string", first_material(&Material::texture))
        .field_custom("unlit", "bool", first_material(&Material::unlit))
        .field_custom("reflective", "bool", first_material(&Material::reflective))
        .field("castShadows", &MeshRenderer::castShadows);

    reg.add<Light>("Light")
        // "type" names the component in scene files, so the light kind goes by "lightType".
        .field_custom("lightType", "int", int_in_range(&Light::type, 0, 2))
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);

    reg.add<RenderPipelineAsset>("RenderPipelineAsset")
        .field("pipelineName", &RenderPipelineAsset::pipelineName)
        .field("shadows", &RenderPipelineAsset::shadows)
        .field_custom("shadowResolution", "int", int_in_range(&RenderPipelineAsset::shadowResolution, 64, 8192))
        .field("shadowDistance", &RenderPipelineAsset::shadowDistance)
        .field_custom("msaaSamples", "int", int_in_range(&RenderPipelineAsset::msaaSamples, 0, 8))
        .field_custom("pixelLightCount", "int", int_in_range(&RenderPipelineAsset::pixelLightCount, 0, 7));

    reg.add<RenderTexture>("RenderTexture")
        .field_custom("width", "int", int_in_range(&RenderTexture::width, 1, 8192))
        .field_custom("height", "int", int_in_range(&RenderTexture::height, 1, 8192))
        .field_custom("depth", "int", int_in_range(&RenderTexture::depth, 0, 32))
        .field("name", &RenderTexture::name);

    reg.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field_custom("clearFlags", "int", int_in_range(&Camera::clearFlags, 0, 3))
        .field("backgroundColor", &Camera::backgroundColor)
        .field_custom(
            "cullingMask", "layer mask",
            [](Camera& c, const json& j, RefResolver&, std::string& err) { return decode_mask(j, c.cullingMask, err); })
        .field("targetTexture", &Camera::targetTexture)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .op("Render", &Camera::render);

    reg.add<RenderSettings>("RenderSettings")
        .field("ambientColor", &RenderSettings::ambientColor)
        .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .field("skyTop", &RenderSettings::skyTop)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyGround", &RenderSettings::skyGround)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity);

    reg.add<Skybox>("Skybox")
        .field("skyTop", &Skybox::skyTop)
        .field("skyHorizon", &Skybox::skyHorizon)
        .field("skyGround", &Skybox::skyGround);
}

}  // namespace engine
