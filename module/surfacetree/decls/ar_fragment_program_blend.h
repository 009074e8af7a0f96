#pragma once
// arFragmentProgramBlend: a blend drawn by a fragment program whose parameters
// are computed per draw. Body statements, ended by "}":
//   program NAME              the renderProgram declaration (the last one wins)
//   parm N x [, y [, z [, w]]] parameter N (0 to 7) is written into the render
//                             binding "blendParm_N"; each component is an
//                             expression, and the statement ends at the end of
//                             its line. Missing components: (x, x, x, x) for one,
//                             (x, y, 0, 1) for two, (x, y, z, 1) for three.
#include <cstdint>

#include "surfacetree/decls/ar_blend_op.h"

class veRenderBinding;
class veRenderProgram;

namespace arSurfaceTree {

class arExpressionParser;

class arFragmentProgramBlend : public arBlendOp {
public:
    enum { MAX_PARMS = 8 };

    // One parameter: the registers of its four components and where they go.
    struct Parm {
        int32_t registers[4] = {0, 0, 0, 0};
        veRenderBinding* binding = nullptr;  // null for an index never declared
    };

    bool UsesFragmentProgram() const override { return true; }
    // Reads the statements with the shared expression parser.
    [[nodiscard]] bool Parse(veLexer& lexer) override;
    // With a program: writes every declared parameter into its binding, enables
    // the fragment program target and activates the program. Without one: nothing.
    void Apply(const float* registers) override;
    // Disables the fragment program target, program or not.
    void Finish() override;

    veRenderProgram* GetProgram() const { return program; }
    int GetNumParms() const { return numParms; }
    const Parm& GetParm(int index) const { return parms[index]; }

private:
    [[nodiscard]] bool ParseProgram(veLexer& lexer);
    [[nodiscard]] bool ParseParm(veLexer& lexer, arExpressionParser& expressions);

    veRenderProgram* program = nullptr;
    int32_t numParms = 0;
    Parm parms[MAX_PARMS];
};

}  // namespace arSurfaceTree
