/*
 * Paints a gradient sky over the whole viewport by turning each pixel back into a view ray and
 * blending colours by the ray's height. build() must succeed before draw(), since it compiles the
 * program and looks up the uniform locations that draw() writes to. draw() turns depth writes back
 * on at the end, but leaves depth test, culling and blending off for whatever is drawn next.
 */
#include "engine/render/sky_shader.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Below the horizon the blend reaches the full ground colour at dir.y = -0.25, because of the
// factor 4.
const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 frag_color;
void main() {
    vec4 far_point = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec4 near_point = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec3 dir = normalize(far_point.xyz / far_point.w - near_point.xyz / near_point.w);
    vec3 rgb = dir.y >= 0.0 ? mix(u_horizon, u_top, pow(dir.y, 0.5))
                            : mix(u_horizon, u_ground, pow(min(-dir.y * 4.0, 1.0), 0.5));
    frag_color = vec4(rgb, 1.0);  // sky colours are authored as they should look
}
)";

}  // namespace

SkyShader::~SkyShader() {
    reset();
}

bool SkyShader::build(std::string& error) {
    if (!program_.build(kSkyVertex, kSkyFragment, error)) return false;
    inv_view_proj_ = program_.uniform("u_inv_view_proj");
    top_ = program_.uniform("u_top");
    horizon_ = program_.uniform("u_horizon");
    ground_ = program_.uniform("u_ground");
    // Core profile draws need a vertex array bound, even one with no attributes.
    glGenVertexArrays(1, &empty_vao_);
    return true;
}

void SkyShader::reset() {
    if (empty_vao_ && gl::has_context()) glDeleteVertexArrays(1, &empty_vao_);
    empty_vao_ = 0;
    program_.reset();
}

void SkyShader::draw(const glm::mat4& inv_view_proj, const glm::vec3& top, const glm::vec3& horizon,
                     const glm::vec3& ground) const {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program_.use();
    glUniformMatrix4fv(inv_view_proj_, 1, GL_FALSE, glm::value_ptr(inv_view_proj));
    glUniform3fv(top_, 1, glm::value_ptr(top));
    glUniform3fv(horizon_, 1, glm::value_ptr(horizon));
    glUniform3fv(ground_, 1, glm::value_ptr(ground));
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
