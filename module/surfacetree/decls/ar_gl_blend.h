#pragma once
// arGLBlend: a fixed-function blend, `blend { source, destination }`, held as
// the factor bits of the host's render state word (source in bits 0-3,
// destination in bits 4-7).
#include <cstdint>

#include "surfacetree/decls/ar_blend_op.h"

namespace arSurfaceTree {

class arGLBlend : public arBlendOp {
public:
    bool UsesFragmentProgram() const override { return false; }
    // Reads "source , destination }". A factor name not accepted on its side
    // warns "unknown blend mode '%s'" and stands for GL_ONE.
    [[nodiscard]] bool Parse(veLexer& lexer) override;
    // Hands the state word to the host's render state.
    void Apply(const float* registers) override;
    void Finish() override {}

    uint32_t GetStateWord() const { return stateWord; }

private:
    uint32_t stateWord = 0;
};

}  // namespace arSurfaceTree
