/*
 * Turns GLSL source into linked programs and GL failures into text. ShaderProgram::build goes
 * through link_program, which sends both stages through compile_shader, where the source is
 * rewritten first on an ES context. A failure travels back up as 0 with the reason in `error`, and
 * the GL objects made on the way are deleted. ShaderProgram then owns the id, and reset() is where
 * it is given up.
 */
#include "engine/render/gl_util.h"

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine::gl {

bool has_context() {
    // Asked of SDL, not GL: any GL call (even a version query) without a context is undefined.
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {
// The reported length counts the terminating NUL and may be 0, so the buffer holds at least one
// byte; trailing NULs and newlines are then trimmed so the text can end an error message.
std::string shader_log(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(shader, len, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}
std::string program_log(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string text(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(program, len, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}
}  // namespace

bool context_is_es() {
    // ES version strings start with "OpenGL ES", desktop ones with the version number, so the
    // first nine characters decide; a null string counts as desktop.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string_view(version).substr(0, 9) == "OpenGL ES";
}

std::string es_shader_source(std::string_view glsl330) {
    constexpr std::string_view kDesktop = "#version 330 core";
    if (glsl330.substr(0, kDesktop.size()) != kDesktop) return std::string(glsl330);
    const std::string_view rest = glsl330.substr(kDesktop.size());
    // The match must end its line: with anything after "core", even a space, the source is
    // returned unchanged.
    if (!rest.empty() && rest.front() != '\n' && rest.front() != '\r') return std::string(glsl330);
    std::string out =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n"
        "precision highp sampler2D;\n"
        "precision highp sampler2DShadow;";
    out += rest;
    return out;
}

GLuint compile_shader(GLenum stage, const char* source, std::string& error) {
    // Declared outside the branch because `source` points into it until glShaderSource has copied
    // the text.
    std::string es_source;
    if (context_is_es()) {
        es_source = es_shader_source(source);
        source = es_source.c_str();
    }
    GLuint shader = glCreateShader(stage);
    if (!shader) {
        error = "glCreateShader failed";
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + shader_log(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link_program(const char* vertex_source, const char* fragment_source, std::string& error,
                    const char* const* attributes) {
    GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return 0;
    GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Bindings take effect at the next link, so they must come before glLinkProgram. {"pos", "uv",
    // nullptr} puts pos at 0 and uv at 1.
    if (attributes) {
        for (GLuint i = 0; attributes[i]; ++i) glBindAttribLocation(program, i, attributes[i]);
    }
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + program_log(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

const char* error_name(GLenum code) {
    switch (code) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

bool check_errors(const char* where) {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return true;
    // GL can hold several error flags; emptying them keeps old errors from being blamed on the
    // next caller. Only the first is logged.
    while (glGetError() != GL_NO_ERROR) {
    }
    log::error(std::string("GL error in ") + where + ": " + error_name(first));
    return false;
}

ShaderProgram::~ShaderProgram() {
    reset();
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        reset();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool ShaderProgram::build(const char* vertex_source, const char* fragment_source, std::string& error,
                          const char* const* attributes) {
    // The new program is linked before the old one is released, so a failed build leaves the
    // previous program usable.
    GLuint p = link_program(vertex_source, fragment_source, error, attributes);
    if (!p) return false;
    reset();
    id_ = p;
    return true;
}

void ShaderProgram::reset() {
    // A handle can outlive the context, and GL calls without one are undefined; the id is then
    // just dropped. Zeroing it makes a repeated reset harmless.
    if (id_ && has_context()) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace engine::gl
