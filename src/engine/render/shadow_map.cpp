/*
 * Renders the scene's depth from the sun into one square texture that a shader can later sample
 * with hardware comparison. build must succeed before render, because render uses its program and
 * matrix location. light_matrix is separate maths whose result the caller hands to render, which
 * makes or resizes the target on demand and draws the casters in instanced runs. release clears
 * the ids and the size, so drawing again needs build first, and the next render makes a fresh
 * target.
 */
#include "engine/render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

// A mat4 attribute takes four consecutive locations, so i_model fills 3 to 6.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 i_model;
uniform mat4 u_mvp;  // the light's view-projection
void main() { gl_Position = u_mvp * (i_model * vec4(a_position, 1.0)); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

}  // namespace

ShadowMap::~ShadowMap() {
    release();
}

bool ShadowMap::build(std::string& error) {
    if (!program_.build(kDepthVertex, kDepthFragment, error)) return false;
    loc_mvp_ = program_.uniform("u_mvp");
    return true;
}

void ShadowMap::release() {
    // Without a context there is nothing to delete from, so the ids are only forgotten. Zeroing
    // them also makes a second call, such as the destructor's, delete nothing twice.
    if (gl::has_context()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (depth_) glDeleteTextures(1, &depth_);
    }
    fbo_ = depth_ = 0;
    size_ = 0;
    program_.reset();
}

glm::mat4 ShadowMap::light_matrix(const glm::vec3& direction, const glm::vec3& focus, float distance) {
    const float half = std::max(distance, 1.0f) * 0.5f;
    // Normalising a zero vector would give NaNs, so a direction with no usable length counts as
    // straight down.
    glm::vec3 dir = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, -1, 0);
    // Any up that is not parallel to the light.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye sits far enough back that tall things between it and the square still cast.
    const float back = half * 3.0f;
    const glm::mat4 view = glm::lookAt(focus - dir * back, focus, up);
    // For a distance of 40, half is 20, the eye stands 60 from the focus and the far plane lies at
    // 120, which puts the focus midway through the depth range.
    const glm::mat4 proj = glm::ortho(-half, half, -half, half, 0.1f, back + half * 3.0f);
    return proj * view;
}

void ShadowMap::ensure_target(int resolution) {
    if (fbo_ && resolution == size_) return;
    // The names are made once; a new resolution only respecifies the storage of the same texture,
    // so its id stays the same across sizes.
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);  // the type OpenGL ES accepts for a 24-bit depth texture
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Hardware comparison: sampling returns the lit fraction of the 2 x 2 texels around a point.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);  // glDrawBuffer is not in OpenGL ES
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("renderer: the shadow map cannot be made; shadows are off");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = resolution;
}

int ShadowMap::render(const std::vector<ShadowCaster>& casters, const glm::mat4& light_view_proj, int resolution,
                      GLuint instance_buffer, size_t& capacity) {
    ensure_target(std::clamp(resolution, 64, 8192));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask and the scissor box, so both are set before it; otherwise old
    // depths could survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast (open meshes such as planes too); the offset keeps lit faces from
    // shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    program_.use();
    glUniformMatrix4fv(loc_mvp_, 1, GL_FALSE, glm::value_ptr(light_view_proj));
    instances_.clear();
    // The depth shader reads only the model matrix, so the other members get constant fillers.
    for (const ShadowCaster& c : casters) instances_.push_back({c.model, glm::mat3(1.0f), glm::vec4(0), glm::vec3(0)});
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    ForwardInstance::upload(instances_, capacity);
    int draws = 0;
    for (size_t i = 0; i < casters.size();) {
        // Casters on arrays A, A, B, A make three draws starting at 0, 2 and 3, so grouping equal
        // arrays saves draws. A run uses its first caster's index count, so casters sharing an
        // array must share that count.
        size_t end = i + 1;
        while (end < casters.size() && casters[end].vao == casters[i].vao) ++end;
        glBindVertexArray(casters[i].vao);
        // Pointing the attributes at byte i * sizeof(ForwardInstance) makes the draw's instance 0
        // read caster i. The pointers belong to the vertex array, so it is bound first.
        ForwardInstance::set_attributes(i * sizeof(ForwardInstance));
        glDrawElementsInstanced(GL_TRIANGLES, casters[i].index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - i));
        ++draws;
        i = end;
    }
    glBindVertexArray(0);
    // Culling, blending and the scissor test stay off for whatever draws next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return draws;
}

}  // namespace engine
