// The off-screen picture the cameras draw into when the screen cannot take it directly: at a
// render scale other than 1, with multisample anti-aliasing, or when a screen effect grades
// the colours. At the end of the 3D pass it is resolved (multisampled samples averaged) and
// put on the screen, through the colour-grading pass when that is on.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/render/gl_util.h"

namespace engine {

// The colour grade applied to the whole 3D picture (the UI stays untouched). Colours are
// gamma-encoded as they show on screen.
struct ColorGrade {
    bool on = false;
    float exposure = 1.0f;    // multiplies the colour
    float contrast = 1.0f;    // about mid grey
    float saturation = 1.0f;  // 0 grey, 1 unchanged
    glm::vec3 filter{1.0f};   // per-channel tint
    float gamma = 1.0f;       // > 1 brightens the mid tones
};

// Pure form of the grading curve the shader applies, for tests and tools.
glm::vec3 apply_color_grade(const ColorGrade& grade, glm::vec3 rgb);

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    bool build(std::string& error);
    void release();

    // Makes (or remakes) the targets for a picture of `size` with `samples` per pixel (0 or 1:
    // none). The driver's maximum caps `samples`. False (logged once) when it cannot be made.
    bool prepare(glm::ivec2 size, int samples);
    // Where the cameras draw: the multisampled framebuffer, else the plain one.
    GLuint draw_framebuffer() const { return samples_ > 1 ? msaa_fbo_ : fbo_; }
    glm::ivec2 size() const { return size_; }
    int samples() const { return samples_; }

    // Resolves the samples and covers the screen (`screen` pixels, default framebuffer) with the
    // picture, graded when `grade.on`. Leaves the default framebuffer bound.
    void present(glm::ivec2 screen, const ColorGrade& grade);

private:
    void free_targets();

    gl::ShaderProgram grade_;
    GLint loc_exposure_ = -1, loc_contrast_ = -1, loc_saturation_ = -1, loc_filter_ = -1, loc_gamma_ = -1;
    GLuint vao_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
    glm::ivec2 size_{0};
    int samples_ = 0;
    bool told_ = false;
};

}  // namespace engine
