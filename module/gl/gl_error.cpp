/*
 * Turns the GL error held by the host into a console warning, and into an exception when memory
 * has run out.
 */
#include "gl/gl_error.h"

#include <cstdio>

#include "services/host_services.h"

namespace arGL {

// Known codes return literals, but any other code is written into the caller's buffer, so that
// result lasts only as long as the buffer. Sixteen bytes hold every 32-bit value: -2147483648
// takes 11 characters and the terminator.
const char* ErrorText(int code, char (&numberBuffer)[16]) {
    switch (code) {
    case 0x500: return "GL_INVALID_ENUM: Please report this error to the programming team.";
    case 0x501: return "GL_INVALID_VALUE: Make sure your textures are all multiples of 2.";
    case 0x502: return "GL_INVALID_OPERATION: Please report this error to the programming team.";
    case 0x503: return "GL_STACK_OVERFLOW: Please report this error to the programming team.";
    case 0x504: return "GL_STACK_UNDERFLOW: Please report this error to the programming team.";
    case 0x505: return "GL_OUT_OF_MEMORY: Try adjusting your render cache sizes.";
    case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION_EXT: Please report this error to the programming team.";
    default: snprintf(numberBuffer, sizeof(numberBuffer), "%i", code); return numberBuffer;
    }
}

void CheckErrors(const char* context) {
    int code = hostRenderState->GetGLError(true);
    if (code == 0) return;
    char numberBuffer[16];
    hostConsole->Printf("\n");
    hostConsole->Warning("%s generated an OpenGL warning: '%s'", context, ErrorText(code, numberBuffer));
    // Thrown only after the warning is printed, so the console names the context even when the
    // caller abandons the work.
    if (code == 0x505) throw OutOfMemory();
}

}  // namespace arGL
