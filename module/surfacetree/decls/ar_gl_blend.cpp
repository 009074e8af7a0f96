#include "surfacetree/decls/ar_gl_blend.h"

#include "lib/ve_lexer.h"
#include "services/host_services.h"

namespace arSurfaceTree {

namespace {

constexpr int notAccepted = -1;

// The render state word's codes of every factor name, per side.
struct arBlendFactor {
    const char* name;
    int sourceCode;
    int destinationCode;
};

const arBlendFactor blendFactors[] = {
    {"GL_ONE", 0, 0x20},
    {"GL_ZERO", 1, 0x00},
    {"GL_DST_COLOR", 3, notAccepted},
    {"GL_ONE_MINUS_DST_COLOR", 4, notAccepted},
    {"GL_SRC_ALPHA", 5, 0x50},
    {"GL_ONE_MINUS_SRC_ALPHA", 6, 0x60},
    {"GL_DST_ALPHA", 7, 0x70},
    {"GL_ONE_MINUS_DST_ALPHA", 8, 0x80},
    {"GL_SRC_ALPHA_SATURATE", 9, notAccepted},
    {"GL_SRC_COLOR", notAccepted, 0x30},
    {"GL_ONE_MINUS_SRC_COLOR", notAccepted, 0x40},
};

// The code of a factor name on one side; GL_ONE's, after a warning, when the side does not take it.
uint32_t FactorCode(const veToken& name, bool source) {
    for (const arBlendFactor& factor : blendFactors) {
        if (name.Icmp(factor.name) != 0) continue;
        int code = source ? factor.sourceCode : factor.destinationCode;
        if (code != notAccepted) return uint32_t(code);
        break;
    }
    hostConsole->Warning("unknown blend mode '%s'", name.c_str());
    return source ? 0 : 0x20;
}

}  // namespace

bool arGLBlend::Parse(veLexer& lexer) {
    veToken source, destination;
    if (!lexer.ExpectAnyToken(source) || !lexer.ExpectTokenString(",") || !lexer.ExpectAnyToken(destination) ||
        !lexer.ExpectTokenString("}"))
        return false;
    stateWord = FactorCode(source, true) | FactorCode(destination, false);
    return true;
}

void arGLBlend::Apply(const float* registers) { hostRenderState->SetState(stateWord); }

}  // namespace arSurfaceTree
