// The sky behind a camera's picture: one full-screen triangle shaded by view direction, from
// the ground colour below the horizon through the horizon colour to the top colour overhead.
// Drawn first, with depth test and depth writes off, so everything drawn after covers it.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/render/gl_util.h"

namespace engine {

class SkyShader {
public:
    SkyShader() = default;
    ~SkyShader();
    SkyShader(const SkyShader&) = delete;
    SkyShader& operator=(const SkyShader&) = delete;

    bool build(std::string& error);
    void reset();
    explicit operator bool() const { return static_cast<bool>(program_); }

    // `inv_view_proj` inverts the projection times the rotation part of the view: the sky is
    // infinitely far away. Colours are as they should look on screen.
    void draw(const glm::mat4& inv_view_proj, const glm::vec3& top, const glm::vec3& horizon,
              const glm::vec3& ground) const;

private:
    gl::ShaderProgram program_;
    GLint inv_view_proj_ = -1, top_ = -1, horizon_ = -1, ground_ = -1;
    GLuint empty_vao_ = 0;
};

}  // namespace engine
