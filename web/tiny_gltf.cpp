// The browser build compiles tinygltf's parser from Debian's header (the desktop links the
// package's shared library instead). stb_image and stb_image_write, which it calls, are
// compiled once in the engine (texture.cpp, screenshot.cpp).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
