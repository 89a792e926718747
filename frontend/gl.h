// The GL 3.3 core entry points, straight from libOpenGL (GLVND dispatches to the context).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <string>

namespace wf::gl {
// Compiles and links a vertex and a fragment shader: the program, or 0 with the reason in `error`
// (gl_shaders.cpp).
GLuint program(const char* vs, const char* fs, std::string& error);
}  // namespace wf::gl
