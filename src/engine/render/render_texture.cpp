/*
 * Manages the GPU side of a render texture: a colour texture and an optional depth renderbuffer
 * joined in one framebuffer. The public size and depth fields are only a request; create()
 * compares them with the made_ values and rebuilds on a difference, and release() resets both ids
 * and made_ values. GL calls are made only while a context exists.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {
constexpr int kMaxSize = 8192;
}

RenderTexture::~RenderTexture() {
    release();
}

void RenderTexture::set_size(int w, int h) {
    width = std::clamp(w, 1, kMaxSize);
    height = std::clamp(h, 1, kMaxSize);
}

bool RenderTexture::create() {
    // Clamped again because the fields are public and can be set without set_size().
    const int w = std::clamp(width, 1, kMaxSize), h = std::clamp(height, 1, kMaxSize);
    // Depth is rounded to a supported format: 0 or less gives none, 8 gives 16, 32 gives 24.
    const int d = depth <= 0 ? 0 : (depth <= 16 ? 16 : 24);
    // Makes repeated calls cheap, and comes before the context check, so an unchanged target still
    // reports true.
    if (fbo_ && w == made_w_ && h == made_h_ && d == made_depth_) return true;
    if (!gl::has_context()) return false;
    release();

    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; with only level 0 present the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The caller may be drawing into another framebuffer, so its binding is put back below, before
    // the status is acted on.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (d > 0) {
        glGenRenderbuffers(1, &depth_rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, d == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Every failed call tries again from nothing, but failed_ is not cleared, so the message
        // appears once per object.
        if (!failed_) {
            log::error("render texture '" + name + "' (" + std::to_string(w) + "x" + std::to_string(h) +
                       ") cannot be made: framebuffer incomplete");
        }
        failed_ = true;
        release();
        return false;
    }
    made_w_ = w;
    made_h_ = h;
    made_depth_ = d;
    return true;
}

void RenderTexture::release() {
    if ((fbo_ || color_ || depth_rb_) && gl::has_context()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
    }
    // The ids are cleared even without a context, so is_created() turns false and a second
    // release() does nothing.
    fbo_ = color_ = depth_rb_ = 0;
    made_w_ = made_h_ = made_depth_ = 0;
}

bool RenderTexture::read_pixels(std::vector<uint8_t>& rgba) const {
    if (!fbo_ || !gl::has_context()) return false;
    // Four bytes per pixel at the size actually made, which may differ from the current width and
    // height: 256 x 256 takes 262144 bytes.
    rgba.resize(static_cast<size_t>(made_w_) * made_h_ * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, made_w_, made_h_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

}  // namespace engine
