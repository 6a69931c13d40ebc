// Directional-light shadows: one depth map of the scene seen from the sun, fitted around the
// main camera, which the forward shader compares against to darken what the sun cannot reach.
//
// The map covers a square `distance` wide centred a little ahead of the viewer, so nearby
// shadows stay sharp whatever the size of the level; things outside it are lit.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/forward_shader.h"
#include "engine/render/gl_util.h"

namespace engine {

struct ShadowCaster {
    GLuint vao;
    GLsizei index_count;
    glm::mat4 model;
};

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool build(std::string& error);
    void release();

    // The light's view-projection for a sun shining along `direction`, covering a square of
    // side `distance` around `focus`. Pure maths (tests use it without GL).
    static glm::mat4 light_matrix(const glm::vec3& direction, const glm::vec3& focus, float distance);

    // Draws the casters' depth into a map of `resolution` texels a side, each run of casters
    // on one vertex array as one instanced draw from `instance_buffer` (the renderer's, whose
    // attributes every mesh's vertex array reads; `capacity` its size in bytes). Leaves the
    // default framebuffer bound and the viewport unset. Returns the draws issued.
    int render(const std::vector<ShadowCaster>& casters, const glm::mat4& light_view_proj, int resolution,
               GLuint instance_buffer, size_t& capacity);

    GLuint depth_texture() const { return depth_; }
    int resolution() const { return size_; }

private:
    void ensure_target(int resolution);

    gl::ShaderProgram program_;
    GLint loc_mvp_ = -1;
    std::vector<ForwardInstance> instances_;
    GLuint fbo_ = 0, depth_ = 0;
    int size_ = 0;
};

}  // namespace engine
