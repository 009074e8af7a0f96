#include "surfacetree/decls/ar_decl_blend.h"

#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_fragment_program_blend.h"
#include "surfacetree/decls/ar_gl_blend.h"
#include "surfacetree/decls/decl_lexer.h"

namespace arSurfaceTree {

arDeclInfo declBlendInfo(DECL_TYPE_MAKES_DEFAULTS, "blend");
veDeclTypeTemplate<arDeclBlend, declBlendInfo> declBlendType;

namespace {

float parameterBlock[4] = {0, 0, 0, 0};

}  // namespace

float* arDeclBlend::ParameterBlock() { return parameterBlock; }

arDeclBlend::arDeclBlend() : parameters(parameterBlock) {}

arDeclBlend::~arDeclBlend() { FreeData(); }

const char* arDeclBlend::DefaultDefinition() const {
    return "{\n\tblend {\n\t\tGL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA\n\t\t}\n}\n";
}

void arDeclBlend::FreeData() {
    blendOp.reset();
    flags = 0;
    registers.clear();
    ops.clear();
}

bool arDeclBlend::Parse(const char* text, int length) {
    FreeData();
    parameters = parameterBlock;
    veLexer lexer(declLexerFlags);
    if (!LoadDeclText(lexer, *this, text, length)) return false;

    arExpressionParser& expressions = arExpressionParser::Shared();
    expressions.Clear();
    for (const char* name : {"parm0", "parm1", "parm2", "parm3"}) expressions.AddVariable(name);

    std::unique_ptr<arBlendOp> op;
    if (!ParseHeader(lexer, op) || !lexer.ExpectTokenString("{") || !op->Parse(lexer) || lexer.HadError() ||
        !lexer.ExpectTokenString("}"))
        return false;
    blendOp = std::move(op);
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
    for (int i = 0; i < 4; ++i) parameterBlock[i] = newParameters[i];
    std::vector<float> evaluated(registers.size());
    arExpressionProgram program{int32_t(registers.size()), registers.data(), int32_t(ops.size()), ops.data(),
                                parameters};
    arExpressionParser::EvaluateRegisters(evaluated.data(), program);
    blendOp->Apply(evaluated.data());
}

}  // namespace arSurfaceTree
