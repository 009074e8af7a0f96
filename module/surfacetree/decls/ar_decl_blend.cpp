/*
 * Parses a blend declaration into modifier bits, one blend operation and a parameter program, and
 * later applies them for a draw. Parse compiles the expressions with the shared expression parser
 * and copies the result into the declaration. Apply then writes the node's parameters to a block
 * common to all blends, evaluates the program and hands the registers to the operation.
 */
#include "surfacetree/decls/ar_decl_blend.h"

#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_fragment_program_blend.h"
#include "surfacetree/decls/ar_gl_blend.h"
#include "surfacetree/decls/decl_lexer.h"

namespace arSurfaceTree {

arDeclInfo declBlendInfo(DECL_TYPE_MAKES_DEFAULTS, "blend");
veDeclTypeTemplate<arDeclBlend, declBlendInfo> declBlendType;

const char* const blendDeclFormat = R"(Files `tilewright/blends/*.blend`, type word `blend`. A blend says how a
painting node combines what it draws with what the render target holds:

```
[blend] NAME {
    [colorMod] [heightMap] [normalMod]
    blend { SOURCE, DESTINATION }
}
[blend] NAME {
    [colorMod] [heightMap] [normalMod]
    fragmentProgram {
        program PROGRAM
        parm N EXPRESSION[, EXPRESSION ...]
    }
}
```

- `colorMod`: the blend changes colour only; the surface-type map and the
  detail mask blend such a node with plain alpha blending. `heightMap`: the
  blend is height-aware (its local image uses `addNormalsWithHeightMaps`).
  `normalMod`: the blend itself bends the normals (its local image uses it
  rather than `addNormals`).
- `blend { SOURCE, DESTINATION }`: a GL blend function. Source factors:
  `GL_ONE`, `GL_ZERO`, `GL_DST_COLOR`, `GL_ONE_MINUS_DST_COLOR`, `GL_SRC_ALPHA`,
  `GL_ONE_MINUS_SRC_ALPHA`, `GL_DST_ALPHA`, `GL_ONE_MINUS_DST_ALPHA`,
  `GL_SRC_ALPHA_SATURATE`; destination factors: `GL_ONE`, `GL_ZERO`,
  `GL_SRC_ALPHA`, `GL_ONE_MINUS_SRC_ALPHA`, `GL_DST_ALPHA`,
  `GL_ONE_MINUS_DST_ALPHA`, `GL_SRC_COLOR`, `GL_ONE_MINUS_SRC_COLOR`. A factor a
  side does not take is warned about and read as `GL_ONE`.
- `fragmentProgram`: draws through the `renderProgram` PROGRAM; each `parm N`
  sets local parameter N from up to four comma-separated expressions, which may
  read the node's four `blendParms` as `parm0` to `parm3`.

A blend a node names that no file defines is made from the default (alpha
blending, `GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA`) with a warning naming the
tree's file and line.)";

namespace {

// Overwritten by every Apply, so its contents belong to the blend applied last.
float parameterBlock[4] = {0, 0, 0, 0};

}  // namespace

float* arDeclBlend::ParameterBlock() { return parameterBlock; }

arDeclBlend::arDeclBlend() : parameters(parameterBlock) {}

arDeclBlend::~arDeclBlend() { FreeData(); }

const char* arDeclBlend::DefaultDefinition() const {
    return "{\n\tblend {\n\t\tGL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA\n\t\t}\n}\n";
}

// Leaves the declaration without an operation, a state in which Apply does nothing.
void arDeclBlend::FreeData() {
    blendOp.reset();
    flags = 0;
    registers.clear();
    ops.clear();
}

bool arDeclBlend::Parse(const char* text, int length) {
    // ParseHeader ORs bits into flags, so the old ones must be cleared first or a reparse would
    // keep modifiers that the new text no longer has.
    FreeData();
    parameters = parameterBlock;
    veLexer lexer(declLexerFlags);
    // The modifiers are read straight after this, so LoadDeclText has to leave the lexer behind
    // the declaration's opening brace.
    if (!LoadDeclText(lexer, *this, text, length)) return false;

    arExpressionParser& expressions = arExpressionParser::Shared();
    // The parser is shared between declarations; without this, expressions left by an earlier one
    // would end up in this program. The names follow the order of the parameter block, parm0 for
    // element 0 up to parm3 for element 3.
    expressions.Clear();
    for (const char* name : {"parm0", "parm1", "parm2", "parm3"}) expressions.AddVariable(name);

    // Held locally until the closing brace has been read, so a failure at any step leaves blendOp
    // null.
    std::unique_ptr<arBlendOp> op;
    // The order of the tests is the order of the text, and op is set only once ParseHeader
    // succeeds. The operation's Parse must consume its own closing brace, as the one expected last
    // ends the declaration.
    if (!ParseHeader(lexer, op) || !lexer.ExpectTokenString("{") || !op->Parse(lexer) || lexer.HadError() ||
        !lexer.ExpectTokenString("}"))
        return false;
    blendOp = std::move(op);
    // Copied because the next declaration to be parsed clears the shared parser.
    KeepProgram(expressions);
    return true;
}

// The modifiers, then the operation keyword that ends the header.
bool arDeclBlend::ParseHeader(veLexer& lexer, std::unique_ptr<arBlendOp>& op) {
    static const struct {
        const char* keyword;
        uint32_t bit;
    } modifiers[] = {{"colorMod", ColorMod}, {"heightMap", HeightMap}, {"normalMod", NormalMod}};

    veToken token;
    if (!lexer.ExpectAnyToken(token)) return false;
    // Modifiers may come in any order, and a repeated one changes nothing. For "colorMod normalMod
    // blend" flags becomes 0x1, then 0x5, and "blend" ends the loop with an arGLBlend. The
    // operation's body is left for the caller to read.
    for (;;) {
        if (token.Icmp("blend") == 0) {
            op = std::make_unique<arGLBlend>();
            return true;
        }
        if (token.Icmp("fragmentProgram") == 0) {
            op = std::make_unique<arFragmentProgramBlend>();
            return true;
        }
        bool isModifier = false;
        for (const auto& modifier : modifiers)
            if (token.Icmp(modifier.keyword) == 0) {
                flags |= modifier.bit;
                isModifier = true;
            }
        if (!isModifier) {
            lexer.Error("arDeclBlend::Parse : Unknown keyword '%s'", token.c_str());
            return false;
        }
        if (!lexer.ExpectAnyToken(token)) return false;
    }
}

void arDeclBlend::KeepProgram(const arExpressionParser& expressions) {
    registers.resize(size_t(expressions.GetNumRegisters()));
    for (int i = 0; i < expressions.GetNumRegisters(); ++i) registers[size_t(i)] = expressions.GetRegister(i);
    ops.resize(size_t(expressions.GetNumOps()));
    for (int i = 0; i < expressions.GetNumOps(); ++i) ops[size_t(i)] = expressions.GetOp(i);
}

void arDeclBlend::Apply(const float newParameters[4]) {
    if (!blendOp) return;
    // Must come before the evaluation, which reads the block through the parameters pointer.
    for (int i = 0; i < 4; ++i) parameterBlock[i] = newParameters[i];
    // Evaluation writes to a fresh array, so the kept registers hold their initial values for the
    // next draw. The array is gone when Apply returns, so an operation must not keep the pointer
    // it is given.
    std::vector<float> evaluated(registers.size());
    arExpressionProgram program{int32_t(registers.size()), registers.data(), int32_t(ops.size()), ops.data(),
                                parameters};
    arExpressionParser::EvaluateRegisters(evaluated.data(), program);
    blendOp->Apply(evaluated.data());
}

}  // namespace arSurfaceTree
