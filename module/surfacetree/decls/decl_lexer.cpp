/*
 * Places a lexer just inside a declaration's body and reads names that must share their keyword's
 * line.
 */
#include "surfacetree/decls/decl_lexer.h"

namespace arSurfaceTree {

bool LoadDeclText(veLexer& lexer, const veDecl& decl, const char* text, int length) {
    // The record's line number lets errors point into the file.
    if (!lexer.LoadMemory(text, length, decl.GetFileName(), decl.GetLineNum())) return false;
    lexer.SkipUntilString("{");
    return true;
}

veStr ReadNameOnLine(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadTokenOnLine(token)) return veStr();
    return token;
}

}  // namespace arSurfaceTree
