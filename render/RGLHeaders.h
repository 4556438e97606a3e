#pragma once
// OpenGL declarations for the renderer's .cpp files (never include this from
// a header). The compatibility context's entry points are declared directly;
// the system's GL library exports them.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
