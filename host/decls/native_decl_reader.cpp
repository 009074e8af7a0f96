#include "host/decls/native_decl_reader.h"

#include <strings.h>

#include "host/console.h"

twNativeDeclReader::twNativeDeclReader(twConsole& console, const veDecl& decl, const char* typeName, const char* text,
                                       int length)
    : console(console), decl(decl), typeName(typeName), tokens(text, size_t(length), decl.GetLineNum()) {}

bool twNativeDeclReader::Open() {
    twDeclToken name = Next();
    // The name may be missing: if the first token is already the brace, it is used and no further
    // token is read.
    twDeclToken brace = name.kind == twDeclTokenKind::OpenBrace ? name : Next();
    return brace.kind == twDeclTokenKind::OpenBrace || Fail(brace, "'{' expected after the name");
}

void twNativeDeclReader::Report(int line, const std::string& message) {
    console.Warning("%s(%d): %s '%s': %s", decl.GetFileName(), line, typeName, decl.GetName(), message.c_str());
}

bool twNativeDeclReader::Fail(const twDeclToken& at, const std::string& message) {
    Report(at.line, message);
    return false;
}

bool twNativeDeclReader::CheckTokens() {
    for (const twDeclReadError& error : tokens.Errors()) Report(error.line, error.message);
    return tokens.Errors().empty();
}

bool IsKeyword(const twDeclToken& token, const char* keyword) {
    return token.kind == twDeclTokenKind::Word && strcasecmp(token.text.c_str(), keyword) == 0;
}
