/*
 * Fills a table of GL function pointers through EGL on the first twGL call; later calls return the
 * same table.
 */
#include "host/gl/gl_functions.h"

#include <EGL/egl.h>

namespace {

twGLFunctions LookUp() {
    twGLFunctions functions;
// The member name doubles as the string looked up, so it must match GL's spelling.
#define TW_LOOK_UP_GL_FUNCTION(type, name) functions.name = reinterpret_cast<type>(eglGetProcAddress(#name));
    TW_HOST_GL_FUNCTIONS(TW_LOOK_UP_GL_FUNCTION)
#undef TW_LOOK_UP_GL_FUNCTION
    return functions;
}

}  // namespace

const twGLFunctions& twGL() {
    static const twGLFunctions functions = LookUp();
    return functions;
}
