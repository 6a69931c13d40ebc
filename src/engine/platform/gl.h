// The OpenGL API the renderer and the UI draw with: desktop OpenGL 3.3 core through epoxy, or
// OpenGL ES 3.0 (WebGL 2) in the browser. Shaders are written once in GLSL 3.30;
// gl::compile_shader rewrites their first line when the context is an ES one.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
