#pragma once
// twNativeDeclReader: reads the text of one of the host's own declarations
// (renderProgram, renderBinding, table, material) and reports what is wrong with
// it, naming the file, the line, the type and the declaration.
#include <string>

#include "api/host_decls.h"
#include "host/decls/decl_reader.h"

class twConsole;

class twNativeDeclReader {
public:
    twNativeDeclReader(twConsole& console, const veDecl& decl, const char* typeName, const char* text, int length);

    // Skips the name and reads the opening brace; false (reported) otherwise.
    [[nodiscard]] bool Open();
    twDeclToken Next() { return tokens.Next(); }
    // Reports a problem at a token; returns false for the parser to pass on.
    bool Fail(const twDeclToken& at, const std::string& message);
    // Reports a problem at a line of the file.
    void Report(int line, const std::string& message);
    // Reports the tokenizer's own problems (unclosed strings or blocks); true when there were none.
    [[nodiscard]] bool CheckTokens();

private:
    twConsole& console;
    const veDecl& decl;
    const char* typeName;
    twDeclTokenizer tokens;
};

// Whether a word is the keyword, in any letter case.
bool IsKeyword(const twDeclToken& token, const char* keyword);
