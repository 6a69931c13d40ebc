// Small OpenGL helpers shared by the 3D renderer and the UI's 2D drawing: shader compile and
// link with readable errors, uniform lookup, and an owning program handle.
//
// Every function needs a current GL 3.3 core context (made by Window::create); none of them
// touches GL state beyond what its name says.
#pragma once

#include "engine/platform/gl.h"

#include <string>
#include <string_view>

namespace engine::gl {

// True when a GL context is current on this thread (epoxy can resolve calls).
bool has_context();

// True when the current context is OpenGL ES (WebGL 2 in a browser).
bool context_is_es();

// The GLSL ES 3.00 form of a GLSL 3.30 core shader: its "#version 330 core" line becomes
// "#version 300 es" with high precision defaults for floats, ints and the samplers ES leaves
// without one. A source with another first line is returned as it is.
std::string es_shader_source(std::string_view glsl330);

// Compiles one shader stage (in its ES form on OpenGL ES); 0 with `error` holding the driver's log on failure.
GLuint compile_shader(GLenum stage, const char* source, std::string& error);

// Compiles and links a vertex + fragment program; 0 with `error` set on failure. The
// attribute locations given in `attributes` (nullptr-terminated, index = location) are bound
// before linking so vertex layouts need no lookups.
GLuint link_program(const char* vertex_source, const char* fragment_source, std::string& error,
                    const char* const* attributes = nullptr);

// Human-readable name of a glGetError code ("GL_INVALID_ENUM" ...).
const char* error_name(GLenum code);

// Drains glGetError; returns false (and logs one line naming `where`) when an error was set.
bool check_errors(const char* where);

// An owning program handle: build once, look uniforms up once, use every frame.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    bool build(const char* vertex_source, const char* fragment_source, std::string& error,
               const char* const* attributes = nullptr);
    void use() const { glUseProgram(id_); }
    // -1 when the program has no active uniform of that name (GL ignores -1 in glUniform*).
    GLint uniform(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }
    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset();

private:
    GLuint id_ = 0;
};

}  // namespace engine::gl
