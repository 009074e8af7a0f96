#include "host/render_state.h"

#include <GL/gl.h>

int twRenderState::GetGLError(bool clear) {
    // glGetError reports and resets one flag at a time; drain the rest when asked to clear.
    GLenum first = glGetError();
    if (clear)
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
    return int(first);
}
