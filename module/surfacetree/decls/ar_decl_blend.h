#pragma once
// arDeclBlend: a blend declaration (type "blend", files "tilewright/blends/*.blend"):
// how a painting node combines what it draws with what the render target holds.
//
//   NAME {
//       [colorMod] [heightMap] [normalMod]          modifiers, before the operation only
//       blend { SOURCE, DESTINATION }               a GL blend function (arGLBlend)
//     | fragmentProgram { program P  parm N ... }   a fragment program (arFragmentProgramBlend)
//   }
//
// Parameter expressions may read the four blend parameters the node supplies as
// parm0 to parm3. Per draw a node applies it through the draw's render guard
// (arRenderGuard::ApplyBlend), draws, and the guard calls the operation's
// Finish when the draw ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "surfacetree/decls/ar_blend_op.h"
#include "surfacetree/decls/ar_expression_parser.h"
#include "surfacetree/decls/ve_decl_type_template.h"

namespace arSurfaceTree {

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const blendDeclFormat;

class arDeclBlend : public veDecl {
public:
    // Modifier bits; the painting nodes choose their draw path by them.
    enum : uint32_t { ColorMod = 0x1, HeightMap = 0x2, NormalMod = 0x4 };

    arDeclBlend();
    ~arDeclBlend() override;

    // Ordinary alpha blending.
    const char* DefaultDefinition() const override;
    // Reads the declaration's text; false, with no operation held, when it is wrong.
    [[nodiscard]] bool Parse(const char* text, int length) override;
    // Drops the operation, the modifiers and the parameter program.
    void FreeData() override;

    // Writes the node's four parameters into the shared parameter block, evaluates
    // the parameter program and puts the operation into effect.
    void Apply(const float parameters[4]);

    arBlendOp* GetBlendOp() const { return blendOp.get(); }
    uint32_t GetFlags() const { return flags; }
    // Whether a blend (none when null) has the modifier.
    static bool Has(const arDeclBlend* blend, uint32_t modifier) {
        return blend != nullptr && (blend->flags & modifier) != 0;
    }
    // The parameter program: register initial values and operations.
    const std::vector<float>& GetRegisters() const { return registers; }
    const std::vector<arExpressionOp>& GetOps() const { return ops; }

    // The four blend parameters shared by all blend declarations (parm0 to parm3).
    static float* ParameterBlock();

private:
    [[nodiscard]] bool ParseHeader(veLexer& lexer, std::unique_ptr<arBlendOp>& op);
    void KeepProgram(const arExpressionParser& expressions);

    std::unique_ptr<arBlendOp> blendOp;
    uint32_t flags = 0;
    std::vector<float> registers;
    std::vector<arExpressionOp> ops;
    const float* parameters;
};

extern arDeclInfo declBlendInfo;
extern veDeclTypeTemplate<arDeclBlend, declBlendInfo> declBlendType;

}  // namespace arSurfaceTree
