// The one lit shader of the forward renderer: up to eight directional, point or spot lights
// (the sun optionally shadowed by a shadow map),
// hemispheric ambient, a soft specular highlight, emission, an optional image texture
// multiplying the colour, optional planar reflection, fog,
// and gamma-encoded output. Uniform locations are looked up once at build.
//
// Vertex layout: location 0 position (vec3), 1 normal (vec3), 2 uv (vec2). Drawn instanced
// (set_instanced), each instance brings its own model matrix (locations 3-6), normal matrix
// (7-9), colour (10) and emission (11), laid out as ForwardInstance; otherwise set_object's
// uniforms hold for the draw.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/gl_util.h"

namespace engine {

struct ForwardFrame {
    glm::mat4 view_proj{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 ambient_sky{0.4f};
    glm::vec3 ambient_ground{0.2f};
    glm::vec3 fog_color{0.0f};
    float fog_density = 0.0f;  // 0: no fog
};

// One instance of an instanced draw, as the instance buffer holds it.
struct ForwardInstance {
    glm::mat4 model;
    glm::mat3 normal_matrix;
    glm::vec4 color;     // linear
    glm::vec3 emission;  // linear
    static constexpr GLuint kFirstLocation = 3;
    // Points the instance attributes of the bound vertex array at the bound array buffer,
    // from byte `offset` on.
    static void set_attributes(size_t offset);
    // Fills the bound array buffer with `instances` from its start, in fresh storage (earlier
    // draws may still read the old); `capacity`, the buffer's size in bytes, grows as needed.
    static void upload(const std::vector<ForwardInstance>& instances, size_t& capacity);
};

struct ForwardLights {
    static constexpr int kMax = 8;
    int count = 0;
    // xyz: position, or for a directional light the direction it shines; w: light type.
    std::array<glm::vec4, kMax> position_type{};
    // xyz: spot axis; w: cosine of the cone's half angle.
    std::array<glm::vec4, kMax> direction_cone{};
    // rgb: colour times intensity (linear); w: range.
    std::array<glm::vec4, kMax> color_range{};
};

class ForwardShader {
public:
    enum Flags : int { kUnlit = 1, kReflection = 2, kTexture = 4 };
    // Texture units: the reflection on 0, the material's image on 1, the shadow map on 2.

    struct Locations {
        GLint view_proj = -1, model = -1, instanced = -1, normal_matrix = -1, eye = -1;
        GLint color = -1, emission = -1, flags = -1;
        GLint ambient_sky = -1, ambient_ground = -1, fog = -1;
        GLint light_count = -1, light_position = -1, light_direction = -1, light_color = -1;
        GLint reflection = -1, albedo = -1;
        GLint shadow_map = -1, shadow_matrix = -1, shadow_light = -1, shadow_texel = -1, shadow_offset = -1;
    };

    bool build(std::string& error);
    void reset() { program_.reset(); }
    explicit operator bool() const { return static_cast<bool>(program_); }
    void use() const { program_.use(); }
    const Locations& loc() const { return loc_; }

    void set_frame(const ForwardFrame& f) const;
    void set_lights(const ForwardLights& l) const;
    // Light `light` (-1: none) is shadowed by the map bound to texture unit 2, which covers a
    // square of `distance` metres in `resolution` texels through `matrix`.
    void set_shadow(int light, const glm::mat4& matrix, float distance, int resolution) const;
    // Per-instance attributes (true) or set_object's uniforms (false, the start).
    void set_instanced(bool on) const;
    void set_flags(int flags) const { glUniform1i(loc_.flags, flags); }
    // color and emission are linear; flags a mask of Flags.
    void set_object(const glm::mat4& model, const glm::mat3& normal_matrix, const glm::vec4& color,
                    const glm::vec3& emission, int flags) const;

    static const char* vertex_source();
    static const char* fragment_source();

private:
    gl::ShaderProgram program_;
    Locations loc_;
};

}  // namespace engine
