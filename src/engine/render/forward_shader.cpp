/*
 * Holds the GLSL sources of a forward lighting pass and feeds their uniforms and instance
 * attributes. build must succeed first, as it looks up the locations the setters write to; the
 * setters act on the program in use and do not bind it themselves. Frame, light and shadow values
 * hold for later draws until set again. An object's matrices and colours come from set_object or,
 * with instancing on, from the buffer filled by upload and described by set_attributes.
 */
#include "engine/render/forward_shader.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

namespace {

// A mat4 attribute takes four locations and a mat3 three, so instance data fills 3 to 11: model 3
// to 6, normal matrix 7 to 9, colour 10, emission 11. This must agree with
// ForwardInstance::set_attributes. v_clip repeats gl_Position because the fragment stage cannot
// read that and needs it to look up the reflection.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_model;
layout(location = 7) in mat3 i_normal_matrix;
layout(location = 10) in vec4 i_color;
layout(location = 11) in vec3 i_emission;
uniform mat4 u_view_proj;
uniform int u_instanced;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform vec4 u_color;
uniform vec3 u_emission;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_clip;
flat out vec4 v_color;
flat out vec3 v_emission;
void main() {
    bool inst = u_instanced != 0;
    vec4 world = (inst ? i_model : u_model) * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = (inst ? i_normal_matrix : u_normal_matrix) * a_normal;
    v_color = inst ? i_color : u_color;
    v_emission = inst ? i_emission : u_emission;
    v_uv = a_uv;
    v_clip = u_view_proj * world;
    gl_Position = v_clip;
}
)";

// Flag bit 1 skips lighting, 2 multiplies by the reflection and 4 by the albedo texture. A light's
// position w tells its kind: below 0.5 directional, with xyz the way the light travels; otherwise
// positional, and above 1.5 also limited to a cone. Falloff reaches zero at the range: halfway, t
// = 0.5 gives a window of 0.9375 and an attenuation of 0.9375 squared / 3.25, about 0.27. The
// shadow lookup waits until the cheaper tests have passed, since it costs four texture reads.
const char* kFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_clip;
flat in vec4 v_color;
flat in vec3 v_emission;
uniform vec3 u_eye;
uniform int u_flags;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec4 u_fog;
uniform int u_light_count;
uniform vec4 u_light_position[8];
uniform vec4 u_light_direction[8];
uniform vec4 u_light_color[8];
uniform sampler2D u_reflection;
uniform sampler2D u_albedo;
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_matrix;
uniform int u_shadow_light;
uniform float u_shadow_texel;   // one texel in map coordinates
uniform float u_shadow_offset;  // one texel in metres
out vec4 frag_color;

// The lit fraction of the sun at this point: four comparisons, each already filtered 2 x 2.
float sun_visibility(vec3 n) {
    vec4 s = u_shadow_matrix * vec4(v_world + n * u_shadow_offset * 1.5, 1.0);
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float t = u_shadow_texel * 0.5;
    float lit = texture(u_shadow_map, vec3(p.xy + vec2(-t, -t), p.z));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(t, -t), p.z));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(-t, t), p.z));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(t, t), p.z));
    return lit * 0.25;
}

void main() {
    vec4 base = v_color;
    if ((u_flags & 4) != 0) base *= texture(u_albedo, v_uv);
    if ((u_flags & 2) != 0) {
        // The reflection was drawn from the mirrored eye with the same framing, so the
        // surface samples it where it lands on screen.
        vec2 screen = v_clip.xy / v_clip.w * 0.5 + 0.5;
        base.rgb *= texture(u_reflection, screen).rgb;
    }
    // Colours are authored as seen in a colour picker (sRGB); lighting adds up in linear light.
    base.rgb = pow(max(base.rgb, vec3(0.0)), vec3(2.2));
    vec3 rgb;
    if ((u_flags & 1) != 0) {
        rgb = base.rgb + v_emission;
    } else {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        vec3 to_eye = normalize(u_eye - v_world);
        vec3 light = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5) * base.rgb;
        for (int i = 0; i < u_light_count; ++i) {
            vec4 pt = u_light_position[i];
            vec4 cr = u_light_color[i];
            vec3 l;
            float atten = 1.0;
            if (pt.w < 0.5) {
                l = -normalize(pt.xyz);
            } else {
                vec3 d = pt.xyz - v_world;
                float dist = length(d);
                l = d / max(dist, 1e-4);
                float t = dist / max(cr.w, 1e-4);
                float window = clamp(1.0 - t * t * t * t, 0.0, 1.0);
                atten = window * window / (1.0 + 9.0 * t * t);
                if (pt.w > 1.5) {
                    vec4 dc = u_light_direction[i];
                    float c = dot(-l, normalize(dc.xyz));
                    atten *= smoothstep(dc.w, mix(dc.w, 1.0, 0.25), c);
                }
            }
            float diffuse = max(dot(n, l), 0.0);
            if (diffuse <= 0.0 || atten <= 0.0) continue;
            if (i == u_shadow_light) {
                atten *= sun_visibility(n);
                if (atten <= 0.0) continue;
            }
            vec3 h = normalize(l + to_eye);
            float spec = pow(max(dot(n, h), 0.0), 48.0) * 0.3;
            light += (base.rgb * diffuse + vec3(spec)) * cr.rgb * atten;
        }
        rgb = light + v_emission;
    }
    if (u_fog.a > 0.0) {
        float f = u_fog.a * length(u_eye - v_world);
        rgb = mix(u_fog.rgb, rgb, exp(-f * f));
    }
    frag_color = vec4(pow(max(rgb, vec3(0.0)), vec3(1.0 / 2.2)), base.a);
}
)";

}  // namespace

const char* ForwardShader::vertex_source() {
    return kVertex;
}
const char* ForwardShader::fragment_source() {
    return kFragment;
}

bool ForwardShader::build(std::string& error) {
    if (!program_.build(kVertex, kFragment, error)) return false;
    const auto& p = program_;
    loc_.view_proj = p.uniform("u_view_proj");
    loc_.model = p.uniform("u_model");
    loc_.instanced = p.uniform("u_instanced");
    loc_.normal_matrix = p.uniform("u_normal_matrix");
    loc_.eye = p.uniform("u_eye");
    loc_.color = p.uniform("u_color");
    loc_.emission = p.uniform("u_emission");
    loc_.flags = p.uniform("u_flags");
    loc_.ambient_sky = p.uniform("u_ambient_sky");
    loc_.ambient_ground = p.uniform("u_ambient_ground");
    loc_.fog = p.uniform("u_fog");
    loc_.light_count = p.uniform("u_light_count");
    loc_.light_position = p.uniform("u_light_position");
    loc_.light_direction = p.uniform("u_light_direction");
    loc_.light_color = p.uniform("u_light_color");
    loc_.reflection = p.uniform("u_reflection");
    loc_.albedo = p.uniform("u_albedo");
    loc_.shadow_map = p.uniform("u_shadow_map");
    loc_.shadow_matrix = p.uniform("u_shadow_matrix");
    loc_.shadow_light = p.uniform("u_shadow_light");
    loc_.shadow_texel = p.uniform("u_shadow_texel");
    loc_.shadow_offset = p.uniform("u_shadow_offset");
    program_.use();
    // These calls write to the program in use, so use() must come first. The samplers need
    // separate units because GL refuses a draw where a sampler2D and a sampler2DShadow share one.
    // Textures must be bound to the same units.
    glUniform1i(loc_.reflection, 0);
    glUniform1i(loc_.albedo, 1);
    glUniform1i(loc_.shadow_map, 2);
    // No loop index equals -1, so the shadow map stays unread until set_shadow names a light.
    glUniform1i(loc_.shadow_light, -1);
    glUniform1i(loc_.instanced, 0);
    return true;
}

void ForwardShader::set_frame(const ForwardFrame& f) const {
    glUniformMatrix4fv(loc_.view_proj, 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform3fv(loc_.eye, 1, glm::value_ptr(f.eye));
    glUniform3fv(loc_.ambient_sky, 1, glm::value_ptr(f.ambient_sky));
    glUniform3fv(loc_.ambient_ground, 1, glm::value_ptr(f.ambient_ground));
    // Density travels in the fog's alpha, and zero turns fog off. With 0.01, a surface 100 m away
    // keeps exp(-1), about 37 percent, of its own colour.
    glUniform4f(loc_.fog, f.fog_color.r, f.fog_color.g, f.fog_color.b, f.fog_density);
}

void ForwardShader::set_lights(const ForwardLights& l) const {
    glUniform1i(loc_.light_count, l.count);
    // With no lights the shader's loop does not run, so the old arrays can stay. count must not
    // exceed 8, the size of those arrays.
    if (l.count <= 0) return;
    glUniform4fv(loc_.light_position, l.count, glm::value_ptr(l.position_type[0]));
    glUniform4fv(loc_.light_direction, l.count, glm::value_ptr(l.direction_cone[0]));
    glUniform4fv(loc_.light_color, l.count, glm::value_ptr(l.color_range[0]));
}

void ForwardShader::set_shadow(int light, const glm::mat4& matrix, float distance, int resolution) const {
    // light is an index into the arrays sent by set_lights, so both calls must use the same order.
    glUniform1i(loc_.shadow_light, light);
    if (light < 0 || resolution <= 0) return;
    glUniformMatrix4fv(loc_.shadow_matrix, 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1f(loc_.shadow_texel, 1.0f / static_cast<float>(resolution));
    // A distance of 60 over 2048 texels gives about 0.029 m. The shader shifts the point along its
    // normal by 1.5 times this, which makes a surface less likely to shadow itself.
    glUniform1f(loc_.shadow_offset, distance / static_cast<float>(resolution));
}

// The pointers refer to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
// instance buffer must be bound first. offset is in bytes; to start at instance k it is k *
// sizeof(ForwardInstance).
void ForwardInstance::set_attributes(size_t offset) {
    const auto stride = static_cast<GLsizei>(sizeof(ForwardInstance));
    auto at = [offset](size_t member) { return reinterpret_cast<void*>(offset + member); };
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(kFirstLocation + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(ForwardInstance, model) + c * sizeof(glm::vec4)));
    }
    for (GLuint c = 0; c < 3; ++c) {
        glVertexAttribPointer(kFirstLocation + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(ForwardInstance, normal_matrix) + c * sizeof(glm::vec3)));
    }
    glVertexAttribPointer(kFirstLocation + 7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ForwardInstance, color)));
    glVertexAttribPointer(kFirstLocation + 8, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ForwardInstance, emission)));
}

void ForwardInstance::upload(const std::vector<ForwardInstance>& instances, size_t& capacity) {
    const size_t bytes = instances.size() * sizeof(ForwardInstance);
    // capacity counts bytes and must belong to the buffer bound now. Growing at least twofold
    // limits regrowth: from 1000, a need of 1200 gives 2000, and one of 3000 gives 3000.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Passing null asks for fresh storage, so draws still reading the old contents need not finish
    // before new data is written.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void ForwardShader::set_instanced(bool on) const {
    // While on, the shader ignores the model, normal matrix, colour and emission uniforms but
    // still reads u_flags, so instances in one draw share their flags.
    glUniform1i(loc_.instanced, on ? 1 : 0);
}

// The shader converts color from sRGB to linear but adds emission as it is, so emission must be
// given in linear light.
void ForwardShader::set_object(const glm::mat4& model, const glm::mat3& normal_matrix, const glm::vec4& color,
                               const glm::vec3& emission, int flags) const {
    glUniformMatrix4fv(loc_.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(loc_.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    glUniform4fv(loc_.color, 1, glm::value_ptr(color));
    glUniform3fv(loc_.emission, 1, glm::value_ptr(emission));
    glUniform1i(loc_.flags, flags);
}

}  // namespace engine
