#pragma once
// Every GL call of the module goes through this table. The OpenGL 1.1 core comes
// from the system's GL library; the extension entry points are asked of the host
// and stay null where the driver has none.
#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

struct arGLTable {
#define TW_GL_CORE(name) decltype(&::name) name;
#include "gl/gl_core_functions.inc"
#undef TW_GL_CORE
#define TW_GL_EXT(type, name) type name;
#include "gl/gl_extension_functions.inc"
#undef TW_GL_EXT
};

extern arGLTable gl;

namespace arGL {

// The number of extension entry points looked up by LoadExtensions.
constexpr int numExtensionFunctions = 81;

// Fills the core entry points and clears the multitexture group.
void BindCoreFunctions();
// Asks the host for every extension entry point, in table order. Nothing is
// checked here: callers test the pointer before using an optional feature.
void LoadExtensions();
// Name and slot of extension entry point i, for reports and tests.
const char* ExtensionName(int index);
void* ExtensionAddress(int index);

}  // namespace arGL
