/*
 * Translates the module's packed state words and mode numbers into GL calls. The object keeps no
 * copy of the state: each call sets GL directly, and SetState writes blending, polygon mode and
 * depth together, so its outcome does not depend on the state word before it. Culling and the
 * active texture unit are separate and stay as they were.
 */
#include "host/gl/render_state.h"

#include "host/gl/gl_functions.h"

int twRenderState::GetGLError(bool clear) {
    // glGetError reports and resets one flag at a time; drain the rest when asked to clear.
    GLenum first = glGetError();
    // The bound of 16 ends the loop even if GL keeps reporting an error, as it may without a
    // current context.
    if (clear)
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
    return int(first);
}

unsigned twRenderState::SourceFactor(uint32_t stateWord) {
    static const GLenum factors[] = {GL_ONE,
                                     GL_ZERO,
                                     GL_ONE,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_SRC_ALPHA_SATURATE};
    // The code indexes the table directly, so the order of the entries is part of the state word's
    // format. Codes past the end fall back to GL_ONE, the same factor as code 0.
    uint32_t code = stateWord & RS_SRC_MASK;
    return code < sizeof(factors) / sizeof(factors[0]) ? factors[code] : GL_ONE;
}

unsigned twRenderState::DestinationFactor(uint32_t stateWord) {
    // Codes 1 and 2 both mean GL_ONE: declarations write GL_ONE as 0x20.
    static const GLenum factors[] = {GL_ZERO,
                                     GL_ONE,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA};
    // Shifts the field down to an index: 0x20 becomes 2, which selects GL_ONE. Codes past the end
    // act like code 0.
    uint32_t code = (stateWord & RS_DST_MASK) >> 4;
    return code < sizeof(factors) / sizeof(factors[0]) ? factors[code] : GL_ZERO;
}

void twRenderState::SetState(uint32_t stateWord) {
    GLenum source = SourceFactor(stateWord);
    GLenum destination = DestinationFactor(stateWord);
    // One times source plus zero times destination is plain overwriting, so blending can be off. A
    // state word of 0 takes this path.
    if (source == GL_ONE && destination == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(source, destination);
    }
    glPolygonMode(GL_FRONT_AND_BACK, (stateWord & RS_POLYGON_LINES) ? GL_LINE : GL_FILL);
    if (stateWord & RS_NO_DEPTH) {
        glDisable(GL_DEPTH_TEST);
        // The mask also governs glClear, so clearing the depth buffer has no effect until a state
        // with depth is set again.
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, which lets a later pass draw over the same surface.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }
}

void twRenderState::SetCullMode(int mode) {
    // Any value other than the two named modes means two-sided drawing.
    if (mode != CULL_FRONT && mode != CULL_BACK) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CULL_FRONT ? GL_FRONT : GL_BACK);
}

// Later texture binds and enables act on the chosen unit; unit 2 gives GL_TEXTURE2_ARB.
void twRenderState::SelectTextureUnit(int unit) { twGL().glActiveTextureARB(GL_TEXTURE0_ARB + GLenum(unit)); }
