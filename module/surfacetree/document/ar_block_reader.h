#pragma once
// The reader of braced keyword blocks, shared by the node block, the header of
// a tree file and the renderer blocks:
//
//     { keyword value keyword value ... }
//
// The caller's handler is given each keyword and reads its value. A keyword
// the handler does not know is skipped, one token only, so its value then
// arrives as a keyword of its own and is skipped as well. The first token of
// such a run is warned about through the lexer (file and line):
// "%s : unknown keyword '%s'" with the context first.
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

// Warns once per run of unknown tokens in a block that skips them: a mistyped
// keyword, not again for the value that follows it.
class arUnknownKeywords {
public:
    explicit arUnknownKeywords(const char* context) : context(context) {}
    void Unknown(veLexer& lexer, const veToken& token);
    void Known() { inRun = false; }

private:
    const char* context;
    bool inRun = false;
};

}  // namespace arSurfaceTree
