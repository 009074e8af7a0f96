/*
 * Drives a braced block: the loop reads a keyword, the handler reads its value and its answer
 * decides whether to go on. Unknown tokens are skipped and do not fail the block.
 */
#include "surfacetree/document/ar_block_reader.h"

#include "lib/ve_lexer.h"

namespace arSurfaceTree {

namespace {
// The type check keeps a quoted "}" from closing the block.
bool IsBrace(const veToken& token, const char* brace) { return token.type == TT_PUNCTUATION && token == brace; }
}  // namespace

bool arReadKeywordBlock(veLexer& lexer, const char* context, const arKeywordHandler& handler) {
    veToken token;
    bool opened = lexer.ReadToken(token);
    if (!opened || !IsBrace(token, "{")) {
        lexer.Error("%s : '{' not found, found '%s'", context, opened ? token.c_str() : "");
        return false;
    }
    arUnknownKeywords unknown(context);
    while (lexer.ReadToken(token)) {
        if (IsBrace(token, "}")) return true;
        arKeyword result = handler(token);
        if (result == arKeyword::Unknown)
            unknown.Unknown(lexer, token);
        else
            unknown.Known();
        // Once the lexer has erred, the rest of the block cannot be trusted.
        if (result == arKeyword::Failed || (result == arKeyword::Taken && lexer.HadError())) return false;
    }
    lexer.Error("%s : EOF without closing brace", context);
    return false;
}

void arUnknownKeywords::Unknown(veLexer& lexer, const veToken& token) {
    // For an unknown "foo 5", "foo" warns and "5" stays silent; the next known keyword ends the
    // run, so a later unknown one warns again.
    if (!inRun) lexer.Warning("%s : unknown keyword '%s'", context, token.c_str());
    inRun = true;
}

}  // namespace arSurfaceTree
