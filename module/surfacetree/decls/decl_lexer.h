#pragma once
// What the module's declaration parsers share: the lexer flags they read with,
// and loading a declaration's text under its file name and line.
#include "api/host_decls.h"
#include "lib/ve_lexer.h"

namespace arSurfaceTree {

// No string joining or escapes, path names, multi-character literals, <% %> blocks.
constexpr int declLexerFlags = LexNoStringConcat | LexNoStringEscapeChars | LexAllowPathNames |
                               LexAllowMultiCharLiterals | LexAllowBackslashStringConcat | LexAllowPercentIdentifiers;
static_assert(declLexerFlags == 0x13130, "the declaration lexer flags");

// Loads the text, named and numbered from the declaration's record, and reads up
// to and including the first "{" (to the end when there is none: the parser's
// next read then fails). False when the text cannot be loaded.
[[nodiscard]] bool LoadDeclText(veLexer& lexer, const veDecl& decl, const char* text, int length);

// The next token if it stands on the current line, else an empty name (a token
// on a later line is left for the next read).
veStr ReadNameOnLine(veLexer& lexer);

}  // namespace arSurfaceTree
