#pragma once
// twDeclRecordStub: the host's record of a declaration, for declaration objects
// that a test parses directly instead of through the declaration manager (so
// that the lexer's error calls reach the test).
#include "api/host_decls.h"

class twDeclRecordStub : public veDecl {
public:
    const char* GetName() const override { return "test"; }
    int GetType() const override { return -1; }
    int GetIndex() const override { return 0; }
    const char* GetFileName() const override { return "tests/decls.txt"; }
    int GetLineNum() const override { return 10; }
    const char* GetText() const override { return ""; }
    int GetTextLength() const override { return 0; }
    bool IsDefault() const override { return false; }
    const char* DefaultDefinition() const override { return "{\n}\n"; }
    bool Parse(const char*, int) override { return true; }
    void FreeData() override {}
};
