/*
 * Turns the text of GPU programs and of their environment parameters into GL state. Parsing reads
 * a body through twNativeDeclReader; a program's two blocks then go through Compile, which yields
 * two GL program names, while a binding just records a target and an index. On activation
 * BindProgram makes both programs current, and BindParameters calls twRenderBinding::LoadAll to
 * send the stored values to GL. The program names belong to the declaration and are released by
 * FreeData, which a failed parse and the destructor both call.
 */
#include "host/decls/render_program_decl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "host/console.h"
#include "host/decls/native_decl_reader.h"
#include "host/gl/gl_functions.h"

namespace {

// Environment parameters that every driver with the ARB program extensions offers.
constexpr int guaranteedVertexEnv = 96;
constexpr int guaranteedFragmentEnv = 24;

const char* TargetName(unsigned target) { return target == GL_VERTEX_PROGRAM_ARB ? "vertex" : "fragment"; }

}  // namespace

const char* const renderProgramDeclFormat = R"(Files `renderprogs/*.rprog`, type word `renderProgram`: a GPU program, a
vertex and a fragment program in the ARB assembly languages.

```
renderProgram tilewright/blends/add {
    vertex <%
        !!ARBvp1.0
        ...
    %>
    fragment <%
        !!ARBfp1.0
        ...
    %>
}
```

Both texts are compiled when the declaration is first looked up; a compile
error is reported with the file, the line GL's error position falls on, and
GL's message. Activating a program loads every render binding's value into
its environment parameter. A program named but not defined has no program
object; a compile refuses to start when one of the texture pass's programs is
missing.)";

const char* const renderBindingDeclFormat = R"(Files `renderprogs/*.rbind`, type word `renderBinding`: a named
four-component value that program activation loads into one environment
parameter of the fragment or the vertex program.

```
renderBinding blendParm_0 { fragmentEnv 0 }
renderBinding someValue { vertexEnv 4 }
```

`base/renderprogs/bindings.rbind` defines `blendParm_0` to `blendParm_7`.)";

// Gathers both blocks first and compiles after the closing brace, so a syntax error is reported
// before a GL object is made. The two sections may come in either order, and a repeated one
// replaces the block read before it.
bool twRenderProgram::Parse(const char* text, int length) {
    twNativeDeclReader reader(console, *this, DECL_RENDER_PROGRAM, text, length);
    if (!reader.Open()) return false;
    twDeclToken vertex, fragment;
    for (twDeclToken token = reader.Next(); token.kind != twDeclTokenKind::CloseBrace; token = reader.Next()) {
        bool isVertex = IsKeyword(token, "vertex");
        // The end of the text is neither keyword, so a body without its closing brace leaves the
        // loop here rather than being read on.
        if (!isVertex && !IsKeyword(token, "fragment"))
            return reader.Fail(token, token.kind == twDeclTokenKind::End
                                          ? "'}' missing"
                                          : "'" + token.text + "' is not 'vertex' or 'fragment'");
        twDeclToken block = reader.Next();
        if (block.kind != twDeclTokenKind::Block) return reader.Fail(block, "'<%' expected after '" + token.text + "'");
        (isVertex ? vertex : fragment) = block;
    }
    if (!reader.CheckTokens()) return false;
    // A token that no section filled is expected not to be of kind Block; that is how a missing
    // section shows.
    bool hasVertex = vertex.kind == twDeclTokenKind::Block, hasFragment = fragment.kind == twDeclTokenKind::Block;
    // The default definition takes this way out. It comes before ensureGL, so an empty program
    // parses even without a GL context.
    if (!hasVertex && !hasFragment) return true;  // no program object
    if (!hasVertex || !hasFragment) {
        reader.Report(GetLineNum(), "needs both a vertex and a fragment program");
        return false;
    }
    // Asked only now, so mistakes in the text are reported whether or not there is a context.
    if (!ensureGL()) {
        reader.Report(GetLineNum(), "there is no GL context to compile it in");
        return false;
    }
    // When the vertex program fails, the fragment program is not tried, so a parse reports at most
    // one GL error.
    if (Compile(reader, GL_VERTEX_PROGRAM_ARB, vertex, vertexProgram) &&
        Compile(reader, GL_FRAGMENT_PROGRAM_ARB, fragment, fragmentProgram))
        return true;
    // Compile leaves the name of a rejected program in its output, and the vertex program may
    // already be good; both are released here so that HasProgramObject answers false.
    FreeData();
    return false;
}

// Stores the new GL name in program before the text is loaded, so the caller must release it on
// failure too. The program stays bound to target afterwards.
bool twRenderProgram::Compile(twNativeDeclReader& reader, unsigned target, const twDeclToken& block,
                              unsigned& program) {
    // GL wants the "!!ARB..." header first: drop the white space after "<%", counting its lines.
    const std::string& whole = block.text;
    size_t start = 0;
    int line = block.line;
    for (; start < whole.size() && isspace(static_cast<unsigned char>(whole[start])); ++start)
        if (whole[start] == '\n') ++line;
    std::string source = whole.substr(start);

    const twGLFunctions& gl = twGL();
    gl.glGenProgramsARB(1, &program);
    gl.glBindProgramARB(target, program);
    gl.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(source.size()), source.data());
    GLint position = -1;
    // GL sets this position with each program load: -1 means the text was accepted, otherwise it
    // is an offset into source, not into whole.
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position == -1) return true;

    const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    // The position can equal the length of the text when the error shows only at its end, so it is
    // clamped before newlines are counted up to it.
    size_t end = std::min(source.size(), size_t(std::max(position, 0)));
    line += int(std::count(source.begin(), source.begin() + long(end), '\n'));
    reader.Report(line, std::string("GL rejects the ") + TargetName(target) + " program at position " +
                            std::to_string(position) + ": " + (message ? message : "no reason given"));
    // The failed load raised GL_INVALID_OPERATION; it is reported here, not left for the next check.
    while (glGetError() != GL_NO_ERROR) {}
    return false;
}

// Clearing the names makes a second call harmless, such as the destructor's after a failed parse.
void twRenderProgram::FreeData() {
    const twGLFunctions& gl = twGL();
    if (vertexProgram) gl.glDeleteProgramsARB(1, &vertexProgram);
    if (fragmentProgram) gl.glDeleteProgramsARB(1, &fragmentProgram);
    vertexProgram = fragmentProgram = 0;
}

// Without a program object both names are 0, which binds GL's default program for each target.
void twRenderProgram::BindProgram() {
    const twGLFunctions& gl = twGL();
    gl.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
    gl.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
}

// Environment parameters are shared by all programs of a target, so the bindings are loaded
// without asking which of them this program uses.
void twRenderProgram::BindParameters() { twRenderBinding::LoadAll(decls); }

bool twRenderBinding::Parse(const char* text, int length) {
    twNativeDeclReader reader(console, *this, DECL_RENDER_BINDING, text, length);
    if (!reader.Open()) return false;
    twDeclToken token = reader.Next();
    // An empty body is allowed: target then stays 0 and Load does nothing.
    if (token.kind != twDeclTokenKind::CloseBrace) {
        bool isVertex = IsKeyword(token, "vertexEnv");
        if (!isVertex && !IsKeyword(token, "fragmentEnv"))
            return reader.Fail(token, "'vertexEnv' or 'fragmentEnv' expected, found '" + token.text + "'");
        twDeclToken number = reader.Next();
        int limit = isVertex ? guaranteedVertexEnv : guaranteedFragmentEnv;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an older error would otherwise
        // reject a good number.
        errno = 0;
        long parsed = strtol(number.text.c_str(), &end, 10);
        // "4x" fails because end stops at the x. 24 fails after fragmentEnv, whose range is 0 to
        // 23, but passes after vertexEnv.
        if (number.kind != twDeclTokenKind::Word || *end || errno || parsed < 0 || parsed >= limit)
            return reader.Fail(number,
                               "'" + number.text + "' is not a parameter index from 0 to " + std::to_string(limit - 1));
        target = isVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        index = int(parsed);
        token = reader.Next();
    }
    if (token.kind != twDeclTokenKind::CloseBrace) return reader.Fail(token, "'}' expected");
    return reader.CheckTokens();
}

// Changes just the stored copy; GL sees the new value at the next Load.
void twRenderBinding::SetValue(const float newValue[4]) { std::copy(newValue, newValue + 4, value); }

void twRenderBinding::Load() const {
    if (target) twGL().glProgramEnvParameter4fvARB(target, GLuint(index), value);
}

// The cast relies on the declarations of this type all being twRenderBinding objects.
void twRenderBinding::LoadAll(HostDeclManager& decls) {
    int type = decls.GetDeclTypeFromName(DECL_RENDER_BINDING);
    for (int i = 0; i < decls.GetNumDecls(type); ++i)
        static_cast<const twRenderBinding*>(decls.DeclByIndex(type, i))->Load();
}
