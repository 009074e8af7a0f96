/*
 * Reads a blend body into a program pointer and, per parameter, four register indexes, then feeds
 * the computed values to the program at draw time. Parsing stores no values, only indexes into the
 * shared parser's register table. Before Apply, the caller has to run EvaluateRegisters on that
 * same program and pass its output. Apply can leave the fragment program target enabled, so Finish
 * has to follow the draw.
 */
#include "surfacetree/decls/ar_fragment_program_blend.h"

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_expression_parser.h"
#include "surfacetree/decls/ar_named_decl.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

// Expects the opening brace to be consumed already. On failure, statements read so far keep their
// effect on the object.
bool arFragmentProgramBlend::Parse(veLexer& lexer) {
    arExpressionParser& expressions = arExpressionParser::Shared();
    veToken token;
    if (!lexer.ExpectAnyToken(token)) return false;
    while (token != "}") {
        bool parsed;
        if (token.Icmp("program") == 0) {
            parsed = ParseProgram(lexer);
        } else if (token.Icmp("parm") == 0) {
            parsed = ParseParm(lexer, expressions);
        } else {
            lexer.Error("arFragmentProgramBlend::Parse : Unknown keyword '%s'", token.c_str());
            parsed = false;
        }
        if (!parsed || lexer.HadError() || !lexer.ExpectAnyToken(token)) return false;
    }
    return true;
}

bool arFragmentProgramBlend::ParseProgram(veLexer& lexer) {
    veToken name;
    if (!lexer.ExpectAnyToken(name)) return false;
    // Has to be in place before the lookup, so that a warning about the name points at this spot
    // in the text.
    arUtility::arReadingPlace place(lexer);
    int type = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM);
    // A null result does not fail the parse; Apply then does nothing.
    program = dynamic_cast<veRenderProgram*>(FindNamedDecl(type, "program", name));
    return true;
}

bool arFragmentProgramBlend::ParseParm(veLexer& lexer, arExpressionParser& expressions) {
    int index = lexer.ParseInt();
    if (lexer.HadError()) return false;
    if (index < 0 || index >= MAX_PARMS) {
        lexer.Error("arFragmentProgramBlend::Parse : Invalid parm index '%d'", index);
        return false;
    }
    // Highest index plus one, not a count: a lone parm 5 gives 6, and Apply skips entries 0 to 4
    // by their null binding.
    if (index + 1 > numParms) numParms = index + 1;
    veStr bindingName = veStr::Formatted("blendParm_%d", index);
    int type = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_BINDING);
    veRenderBinding* binding = dynamic_cast<veRenderBinding*>(hostDeclManager->FindDecl(type, bindingName, false));
    if (!binding) {
        lexer.Error("arFragmentProgramBlend::Parse : Failed to find blend parm render binding '%d'", index);
        return false;
    }
    Parm& parm = parms[index];
    parm.binding = binding;

    // Components follow one another on the statement's line, separated by commas.
    int numComponents = 0;
    veToken separator;
    // A fifth component is not read: after four, the comma stays in the lexer and Parse rejects it
    // as an unknown keyword.
    do {
        parm.registers[numComponents++] = expressions.ParseExpression(lexer);
        if (lexer.HadError()) return false;
    } while (numComponents < 4 && lexer.ReadTokenOnLine(separator) && separator == ",");

    if (numComponents == 1) {
        // Sharing the register means the single expression is evaluated once for the four
        // components.
        for (int i = 1; i < 4; ++i) parm.registers[i] = parm.registers[0];
    } else {
        if (numComponents == 2) parm.registers[2] = expressions.GetExpressionConstant(0.0f);
        if (numComponents < 4) parm.registers[3] = expressions.GetExpressionConstant(1.0f);
    }
    return true;
}

void arFragmentProgramBlend::Apply(const float* registers) {
    if (!program) return;
    for (int i = 0; i < numParms; ++i) {
        const Parm& parm = parms[i];
        if (!parm.binding) continue;
        float value[4];
        for (int component = 0; component < 4; ++component) value[component] = registers[parm.registers[component]];
        parm.binding->SetValue(value);
    }
    gl.glEnable(GL_FRAGMENT_PROGRAM_ARB);
    if (program->HasProgramObject()) {
        program->BindProgram();
        program->BindParameters();
    }
}

// Disabling a target that is already off has no effect in OpenGL, so this is fine after an Apply
// that returned early.
void arFragmentProgramBlend::Finish() { gl.glDisable(GL_FRAGMENT_PROGRAM_ARB); }

}  // namespace arSurfaceTree
