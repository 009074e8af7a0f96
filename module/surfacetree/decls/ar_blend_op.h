#pragma once
// arBlendOp: how a blend declaration combines what a node draws with what the
// render target holds — a fixed-function blend function (arGLBlend) or a
// fragment program (arFragmentProgramBlend).
class veLexer;

namespace arSurfaceTree {

class arBlendOp {
public:
    virtual ~arBlendOp() = default;
    // True when the draw runs under a fragment program: the node then binds the
    // program's extra texture units.
    virtual bool UsesFragmentProgram() const = 0;
    // Reads the operation's body; called after its opening "{" has been read.
    [[nodiscard]] virtual bool Parse(veLexer& lexer) = 0;
    // Puts the operation into effect; registers holds the evaluated parameter program.
    virtual void Apply(const float* registers) = 0;
    // Undoes what Apply switched on; the render guard the blend was applied
    // through calls it when the draw ends.
    virtual void Finish() = 0;
};

}  // namespace arSurfaceTree
