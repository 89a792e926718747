// The GL 3.3 core entry points, straight from libOpenGL (GLVND dispatches to the context).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
