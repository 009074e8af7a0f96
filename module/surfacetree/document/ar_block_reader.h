#pragma once
// The reader of braced keyword blocks, shared by the node block, the header of
// a tree file and the renderer blocks:
//
//     { keyword value keyword value ... }
//
// The caller's handler is given each keyword and reads its value. A keyword
// the handler does not know is skipped, one token only, so its value then
// arrives as a keyword of its own and is skipped as well.
#include <functional>

class veLexer;
class veToken;

namespace arSurfaceTree {

enum class arKeyword {
    Unknown,  // not the handler's: skipped
    Taken,    // read; the block fails if the lexer has raised an error
    Failed,   // read, and the value was refused (the handler has said why)
};

// Takes a keyword and reads its value.
using arKeywordHandler = std::function<arKeyword(const veToken& keyword)>;

// Reads "{", then keywords until "}". Lexer errors, with context first:
// "%s : '{' not found, found '%s'" and "%s : EOF without closing brace".
// False when the block is malformed or a keyword failed; the lexer then
// stands where reading stopped.
bool arReadKeywordBlock(veLexer& lexer, const char* context, const arKeywordHandler& handler);

}  // namespace arSurfaceTree
