/*
 * Owns an off-screen colour and depth target, plus a multisampled pair when samples are asked for,
 * and puts the finished picture on the default framebuffer. build() compiles the grading program
 * and has to succeed before a graded present(); prepare() sizes the targets before drawing and
 * stores the sample count that decides which framebuffer is drawn into. present() first resolves
 * the samples into the plain texture, then blits that texture or draws it through the grading
 * shader.
 */
#include "engine/render/frame_target.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// One triangle covers the screen without a vertex buffer: vertex ids 0, 1 and 2 give p = (0,0),
// (2,0) and (0,2), hence positions (-1,-1), (3,-1) and (-1,3). Clipping leaves the visible square,
// across which v_uv runs from 0 to 1.
const char* kGradeVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Must match apply_color_grade().
const char* kGradeFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_picture;
uniform float u_exposure;
uniform float u_contrast;
uniform float u_saturation;
uniform vec3 u_filter;
uniform float u_gamma;
out vec4 frag_color;
void main() {
    vec3 c = texture(u_picture, v_uv).rgb * u_exposure;
    c = (c - 0.5) * u_contrast + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, u_saturation) * u_filter;
    c = pow(clamp(c, 0.0, 1.0), vec3(1.0 / max(u_gamma, 1e-3)));
    frag_color = vec4(c, 1.0);
}
)";

}  // namespace

glm::vec3 apply_color_grade(const ColorGrade& g, glm::vec3 c) {
    if (!g.on) return c;
    c *= g.exposure;
    // Contrast pivots on 0.5: at contrast 2, 0.75 becomes 1.0 and 0.25 becomes 0.0.
    c = (c - 0.5f) * g.contrast + 0.5f;
    const float luma = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    // Saturation above 1 extrapolates away from grey and can push a channel below 0.
    c = (glm::vec3(luma) + (c - glm::vec3(luma)) * g.saturation) * g.filter;
    // Has to precede the power, since std::pow of a negative base with a fractional exponent is
    // NaN.
    c = glm::clamp(c, 0.0f, 1.0f);
    // At gamma 2 the exponent is 0.5, so 0.25 rises to 0.5; the floor of 0.001 rules out division
    // by zero.
    const float e = 1.0f / std::max(g.gamma, 1e-3f);
    return {std::pow(c.r, e), std::pow(c.g, e), std::pow(c.b, e)};
}

FrameTarget::~FrameTarget() {
    release();
}

bool FrameTarget::build(std::string& error) {
    if (!grade_.build(kGradeVertex, kGradeFragment, error)) return false;
    loc_exposure_ = grade_.uniform("u_exposure");
    loc_contrast_ = grade_.uniform("u_contrast");
    loc_saturation_ = grade_.uniform("u_saturation");
    loc_filter_ = grade_.uniform("u_filter");
    loc_gamma_ = grade_.uniform("u_gamma");
    // glUniform1i writes to the program in use, so it must be bound first. The sampler then keeps
    // unit 0, where present() binds the picture.
    grade_.use();
    glUniform1i(grade_.uniform("u_picture"), 0);
    glUseProgram(0);
    // A core profile context needs a vertex array bound to draw, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &vao_);
    return true;
}

void FrameTarget::free_targets() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
    if (msaa_color_) glDeleteRenderbuffers(1, &msaa_color_);
    if (msaa_depth_) glDeleteRenderbuffers(1, &msaa_depth_);
    // With the names and size cleared, the next prepare() builds afresh instead of matching the
    // old targets.
    fbo_ = color_ = depth_ = msaa_fbo_ = msaa_color_ = msaa_depth_ = 0;
    size_ = {0, 0};
    samples_ = 0;
}

void FrameTarget::release() {
    if (gl::has_context()) {
        free_targets();
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }
    vao_ = 0;
    grade_.reset();
}

bool FrameTarget::prepare(glm::ivec2 size, int samples) {
    size = glm::max(size, glm::ivec2(1));
    GLint max_samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    samples = std::clamp(samples, 0, std::max(1, static_cast<int>(max_samples)));
    // One sample is the same as none, so both are stored as 0 and switching between them does not
    // remake the targets. A request for 16 where the driver allows 8 has already become 8.
    if (samples == 1) samples = 0;
    if (fbo_ && size == size_ && samples == samples_) return true;
    free_targets();

    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (ok && samples > 1) {
        glGenFramebuffers(1, &msaa_fbo_);
        glGenRenderbuffers(1, &msaa_color_);
        glGenRenderbuffers(1, &msaa_depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        if (!told_) log::error("renderer: the off-screen picture cannot be made; drawing straight to the screen");
        told_ = true;
        // Frees the half-made targets, so fbo_ is 0 and the next prepare() tries again; told_
        // keeps those retries from logging each time.
        free_targets();
        return false;
    }
    size_ = size;
    samples_ = samples > 1 ? samples : 0;
    return true;
}

void FrameTarget::present(glm::ivec2 screen, const ColorGrade& grade) {
    // A multisampled blit cannot scale, so the samples are resolved at equal size first and any
    // stretch to the screen is left to the step after.
    if (samples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (!grade.on) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                          size_ == screen ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // Depth testing, blending, culling or scissoring left on by earlier drawing could reject or
    // alter the triangle. None of them is restored here, so later drawing has to set the state it
    // needs.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    grade_.use();
    glUniform1f(loc_exposure_, grade.exposure);
    glUniform1f(loc_contrast_, grade.contrast);
    glUniform1f(loc_saturation_, grade.saturation);
    glUniform3f(loc_filter_, grade.filter.r, grade.filter.g, grade.filter.b);
    glUniform1f(loc_gamma_, grade.gamma);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace engine
