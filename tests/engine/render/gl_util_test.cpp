#include "engine/render/gl_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shaders are written once in GLSL 3.30; an ES context gets them with their first line
// rewritten and the body untouched (so the driver's line numbers still point near the source).
TEST(EsShaderSource, OnlyTheDesktopVersionLineIsRewritten) {
    const std::string es_head =
        "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
        "precision highp sampler2DShadow;";
    struct Case {
        const char* source;
        std::string expected;
    };
    const Case cases[] = {
        {"#version 330 core\nvoid main() {}\n", es_head + "\nvoid main() {}\n"},
        {"#version 330 core\r\nout vec4 c;", es_head + "\r\nout vec4 c;"},
        {"#version 330 core", es_head},
        // Anything else is passed as it is, for the driver to judge.
        {"#version 330 compatibility\nvoid main() {}", "#version 330 compatibility\nvoid main() {}"},
        {"#version 330 corex\n", "#version 330 corex\n"},
        {"#version 300 es\nvoid main() {}", "#version 300 es\nvoid main() {}"},
        {"void main() {}", "void main() {}"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::gl::es_shader_source(c.source), c.expected) << c.source;
}

}  // namespace
