/*
 * Tells the type registry how the render components are read from and written to scene files, and
 * adds checks that report unusable models and images. A scene value goes through a decoder into
 * the component, and a paired reader turns the component back into JSON. Materials have a codec of
 * their own, which the renderer's whole-material keys use, while its single-value keys work on one
 * member of the first material. The checks share no state with the registration: each gets a
 * content folder or a loaded scene and appends lines to an error list.
 */
#include <algorithm>
#include <filesystem>

#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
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
#include "engine/render/texture.h"
#include "engine/scene/content_tool.h"

namespace engine {

// Scene form of a material: {"color": [...], "emission": [...], "intensity": 1, "texture": "x",
// "unlit": false, "reflective": false, "name": "Paint"}; every key optional.
template <>
struct FieldCodec<Material> {
    static const char* label() { return "material"; }
    // Decodes into a local material and moves it to out at the end, so a failure halfway leaves
    // out as it was. Keys that are absent take the defaults of a new Material, not the values out
    // had before: decoding {"unlit": true} over a textured material also drops the texture.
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
                // An unknown key fails the whole material, so a misspelt key is reported instead
                // of quietly leaving a default in place.
                err = "unknown material key '" + key + "'";
                return false;
            }
            if (!ok) {
                // The key goes in front of the inner message, so an error in a nested value still
                // says which key it came from.
                err = key + ": " + err;
                return false;
            }
        }
        out = std::move(m);
        return true;
    }
    // Writes just the keys whose values differ from a new Material, which mirrors decode, where
    // absent keys mean defaults. A plain material becomes {}, and decoding that gives a plain
    // material again. A key added to decode needs its line here too, or its value is lost on
    // writing.
    static nlohmann::json encode(const Material& m) {
        const Material plain;
        nlohmann::json j = nlohmann::json::object();
        if (m.name != plain.name) j["name"] = m.name;
        if (m.color != plain.color) j["color"] = FieldCodec<Color>::encode(m.color);
        if (m.emission != plain.emission) j["emission"] = FieldCodec<Color>::encode(m.emission);
        if (m.intensity != plain.intensity) j["intensity"] = codec::number_of(m.intensity);
        if (m.texture != plain.texture) j["texture"] = m.texture;
        if (m.unlit != plain.unlit) j["unlit"] = m.unlit;
        if (m.reflective != plain.reflective) j["reflective"] = m.reflective;
        return j;
    }
};

namespace {

using json = nlohmann::json;

// A material key of a renderer's first material, settable straight on the renderer.
template <class M>
auto first_material(M Material::*member) {
    // The returned decoder keeps the pointer to member by value, so it stays valid after this
    // function returns. It changes one member of the first material and leaves the others alone,
    // unlike the "material" key, which replaces all of them.
    return [member](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
        return FieldCodec<M>::decode(j, c.material().*member, r, err);
    };
}
// Read access that works on a const renderer and so cannot add a material to it. With an empty
// list it answers with default values, the same ones a new first material would have.
const Material& first_material_of(const MeshRenderer& c) {
    // Static because the function returns a reference: the fallback has to outlive the call.
    static const Material plain;
    return c.materials().empty() ? plain : c.materials().front();
}
template <class M>
auto first_material_value(M Material::*member) {
    // The reading half of first_material; the two must be given the same member, or a key would
    // read back a different value than it sets.
    return [member](const MeshRenderer& c) { return FieldCodec<M>::encode(first_material_of(c).*member); };
}

// Layer masks: -1 (all layers), an unsigned 32-bit number, or a list of layer names.
bool decode_mask(const json& j, uint32_t& out, std::string& err) {
    // An empty list is accepted and gives mask 0, which shows no layer. The bits are gathered in a
    // local and stored after the last name resolves, so one unknown name leaves the old mask in
    // place. A name listed twice changes nothing, because the bits are combined with OR.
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
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and is
    // refused here too.
    if (!j.is_number_integer()) {
        err = "expected a layer mask (integer or list of layer names)";
        return false;
    }
    // Read as 64 bits so that both -1 and 4294967295 can be held and range-checked before the
    // value is narrowed.
    const auto v = j.get<int64_t>();
    // The limits are the smallest signed and the largest unsigned 32-bit number, so a mask may be
    // written in either form.
    if (v < -2147483648LL || v > 4294967295LL) {
        err = "layer mask out of range";
        return false;
    }
    // The conversion wraps modulo 2^32: -1 becomes 4294967295, all 32 bits set, and -2147483648
    // becomes 2147483648, just the top bit.
    out = static_cast<uint32_t>(v);
    return true;
}

// Every model a loaded scene draws must be a usable file: a stand-in is fine for a player
// (a warning and a magenta box) but not for shipped content. One line per model and scene.
void check_models(const std::string& /*content_dir*/, const std::string& scene, const Scene& loaded,
                  std::vector<std::string>& errors) {
    // Models are told apart by address. That holds here because the renderers of the loaded scene
    // keep their models for as long as the check runs.
    std::vector<const Model*> seen;
    loaded.for_each_object([&](SceneObject& o) {
        const auto* r = o.get_component<MeshRenderer>();
        if (!r || !r->model() || !r->model()->stand_in) return;
        const Model* m = r->model().get();
        if (std::find(seen.begin(), seen.end(), m) != seen.end()) return;
        seen.push_back(m);
        // The path names the first object found with this model; later objects that share it were
        // dropped by the search above.
        errors.push_back("scenes/" + scene + ".json: " + codec::path_of(&o).get<std::string>() + ": model '" + m->name +
                         "': " + m->error);
    });
}

// Every image under textures/ decodes as the renderer would read it.
void check_texture_files(const std::string& content_dir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    // With an error code the directory iterator does not throw when the folder cannot be opened.
    // The loop then ends at once, so content without a textures folder gives no error here. An
    // error later in the walk ends it as well, and the files found up to then are still checked.
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(fs::path(content_dir) / "textures", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        // The extension has to match exactly, lower case included.
        if (it->is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".jpeg")) {
            files.push_back(it->path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the report in the same order from run to
    // run and between machines.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        ImageData image;
        std::string error;
        // The text from load_image goes into the list unchanged; nothing here adds the file's name
        // to it.
        if (!load_image(file, image, error)) errors.push_back(error);
    }
}

// Every texture a scene's materials name is an image under textures/, or a picture carried in
// the model the renderer draws ("props/cone#0": the model check reads those).
void check_scene_textures(const std::string& content_dir, const std::string& scene, const Scene& loaded,
                          std::vector<std::string>& errors) {
    std::vector<MeshRenderer*> renderers;
    for (const auto& r : loaded.roots()) r->get_components_in_children<MeshRenderer>(renderers, true);
    for (const MeshRenderer* m : renderers) {
        // The "#" closes the model's name, so pictures of "props/cone2" are not taken for ones
        // carried by "props/cone". A renderer without a model gets an empty prefix.
        const std::string carried = m->model() ? m->model()->name + "#" : std::string();
        for (const Material& material : m->materials()) {
            // An empty name means the material has no texture, which is no error.
            if (material.texture.empty() || !find_texture_file(content_dir, material.texture).empty()) continue;
            // The test for an empty prefix is needed because every string starts with the empty
            // string; without it, a renderer with no model would pass any missing texture.
            if (!carried.empty() && material.texture.starts_with(carried)) continue;
            errors.push_back(content_dir + "/scenes/" + scene + ".json: object '" + m->object().name() +
                             "': texture '" + material.texture + "' names no image under " + content_dir +
                             "/textures (png or jpg, no '..')");
        }
    }
}

}  // namespace

// The calls on each type form a chain in which order matters: reads, range, at_least and unit
// belong to the field named just before them, so a new field must not be put between a field and
// its modifiers. The quoted names are the keys used in scene files, so renaming one breaks the
// scenes that use it, even if the C++ member keeps its name.
void register_render_types(TypeRegistry& reg) {
    add_scene_check(&check_models);
    add_content_check(&check_texture_files);
    add_scene_check(&check_scene_textures);
    reg.add<MeshRenderer>("MeshRenderer")
        .field_custom("mesh", "string",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          std::string name;
                          if (!FieldCodec<std::string>::decode(j, name, r, err)) return false;
                          // The component itself decides which names exist. The list in the
                          // message is plain text and has to be kept in step with it by hand.
                          if (!c.set_mesh(name)) {
                              err = "unknown mesh '" + name + "' (box, cylinder, sphere, plane, cone, capsule, quad)";
                              return false;
                          }
                          return true;
                      })
        .reads([](const MeshRenderer& c) { return json(c.mesh_name()); })
        .field_custom("model", "string",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          std::string name;
                          if (!FieldCodec<std::string>::decode(j, name, r, err)) return false;
                          // An empty name takes the model away, and the renderer falls back to its
                          // custom or built-in mesh (see Renderer::gpu_mesh). The reader below
                          // gives the same empty string for a renderer without a model, so the
                          // value survives a round trip.
                          if (name.empty()) {
                              c.set_model(nullptr);
                              return true;
                          }
                          // A file that cannot be used is a stand-in and a warning, not a failed
                          // load: `content check` reports it.
                          const std::string_view dir = r.content_dir();
                          // A resolver with no content folder falls back to "content", relative to
                          // the working directory.
                          c.set_model(find_model(dir.empty() ? "content" : std::string(dir), name));
                          return true;
                      })
        .reads([](const MeshRenderer& c) { return json(c.model() ? c.model()->name : std::string()); })
        .field_custom("material", "material",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          // The codec writes its target after full success, so a bad value leaves
                          // the first material's contents alone and the renderer is not marked as
                          // painted.
                          if (!FieldCodec<Material>::decode(j, c.material(), r, err)) return false;
                          c.mark_painted();
                          return true;
                      })
        .reads([](const MeshRenderer& c) { return FieldCodec<Material>::encode(first_material_of(c)); })
        .field_custom("materials", "list<material>",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          // Decoded into a separate list so that an error in, say, the third entry
                          // does not leave the renderer with half of the new materials.
                          std::vector<Material> list;
                          if (!FieldCodec<std::vector<Material>>::decode(j, list, r, err)) return false;
                          // The renderer draws as many parts as there are both parts and
                          // materials, so a renderer with an empty list would draw nothing.
                          if (list.empty()) {
                              err = "a renderer needs at least one material";
                              return false;
                          }
                          c.set_materials(std::move(list));
                          c.mark_painted();
                          return true;
                      })
        .reads([](const MeshRenderer& c) {
            json a = json::array();
            for (const Material& m : c.materials()) a.push_back(FieldCodec<Material>::encode(m));
            // The placeholder also keeps the value readable by the decoder above, which refuses an
            // empty list.
            if (a.empty()) a.push_back(json::object());  // the first material is made on first use
            return a;
        })
        .field_custom("color", "color",
                      [](MeshRenderer& c, const json& j, RefResolver& r, std::string& err) {
                          // Changes the colour of the first material in place and keeps its
                          // texture, emission and other values.
                          if (!FieldCodec<Color>::decode(j, c.material().color, r, err)) return false;
                          c.mark_painted();
                          return true;
                      })
        .reads(first_material_value(&Material::color))
        .field_custom("emission", "color", first_material(&Material::emission))
        .reads(first_material_value(&Material::emission))
        .field_custom("intensity", "float", first_material(&Material::intensity))
        .reads(first_material_value(&Material::intensity))
        .field_custom("texture", "string", first_material(&Material::texture))
        .reads(first_material_value(&Material::texture))
        .field_custom("unlit", "bool", first_material(&Material::unlit))
        .reads(first_material_value(&Material::unlit))
        .field_custom("reflective", "bool", first_material(&Material::reflective))
        .reads(first_material_value(&Material::reflective))
        .field("castShadows", &MeshRenderer::castShadows);

    // A range of 0 is accepted here; Renderer::collect_lights raises it to 0.001 before it divides
    // by it. The limits of spotAngle are the same 1 to 179 degrees that function clamps to.
    reg.add<Light>("Light")
        // "type" names the component in scene files, so the light kind goes by "lightType".
        .field("lightType", &Light::type)
        .range(0, 2)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .at_least(0)
        .field("range", &Light::range)
        .at_least(0)
        .unit("m")
        .field("spotAngle", &Light::spotAngle)
        .range(1, 179)
        .unit("deg")
        .field("shadows", &Light::shadows);

    // The limits for resolution and samples equal those in Renderer::set_pipeline, so keep the two
    // places in step. A distance of 0 is valid as a field, but set_pipeline raises distances below
    // 1 to 1.
    reg.add<RenderPipelineAsset>("RenderPipelineAsset")
        .field("pipelineName", &RenderPipelineAsset::pipelineName)
        .field("shadows", &RenderPipelineAsset::shadows)
        .field("shadowResolution", &RenderPipelineAsset::shadowResolution)
        .range(64, 8192)
        .unit("px")
        .field("shadowDistance", &RenderPipelineAsset::shadowDistance)
        .at_least(0)
        .unit("m")
        .field("msaaSamples", &RenderPipelineAsset::msaaSamples)
        .range(0, 8)
        .field("pixelLightCount", &RenderPipelineAsset::pixelLightCount)
        .range(0, 7);

    // The size limits are those of RenderTexture::set_size. Setting the fields does not touch the
    // GPU; the storage follows when create() next runs, which Renderer::render_camera does before
    // it draws into the texture.
    reg.add<RenderTexture>("RenderTexture")
        .field("width", &RenderTexture::width)
        .range(1, 8192)
        .unit("px")
        .field("height", &RenderTexture::height)
        .range(1, 8192)
        .unit("px")
        .field("depth", &RenderTexture::depth)
        .range(0, 32)
        .unit("bits")
        .field("name", &RenderTexture::name);

    // Cameras draw in rising order of "depth", so a higher one lands on top. "rect" holds
    // fractions of the target, not pixels. "cullingMask" needs its own decoder because it takes
    // layer names as well as numbers. "Render" is registered as an operation, not as a field, and
    // runs Camera::render.
    reg.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .range(1, 179)
        .unit("deg")
        .field("nearClipPlane", &Camera::nearClipPlane)
        .at_least(0)
        .unit("m")
        .field("farClipPlane", &Camera::farClipPlane)
        .at_least(0)
        .unit("m")
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("clearFlags", &Camera::clearFlags)
        .range(0, 3)
        .field("backgroundColor", &Camera::backgroundColor)
        .field_custom(
            "cullingMask", "layer mask",
            [](Camera& c, const json& j, RefResolver&, std::string& err) { return decode_mask(j, c.cullingMask, err); })
        .reads([](const Camera& c) { return codec::layer_mask_of(c.cullingMask); })
        .field("targetTexture", &Camera::targetTexture)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .at_least(0)
        .unit("m")
        .field("keepWidthBelowAspect", &Camera::keepWidthBelowAspect)
        .at_least(0)
        .op("Render", &Camera::render);

    // fogDensity has no lower limit here; the renderer treats a negative density as 0, and uses 0
    // as well while "fog" is off.
    reg.add<RenderSettings>("RenderSettings")
        .field("ambientColor", &RenderSettings::ambientColor)
        .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .field("skyTop", &RenderSettings::skyTop)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyGround", &RenderSettings::skyGround)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity);

    // These three colours replace the ones in RenderSettings for a camera that has an active
    // Skybox on its own object; see Renderer::draw_sky.
    reg.add<Skybox>("Skybox")
        .field("skyTop", &Skybox::skyTop)
        .field("skyHorizon", &Skybox::skyHorizon)
        .field("skyGround", &Skybox::skyGround);
}

}  // namespace engine
