#pragma once
// The fixture of the declaration tests: the shared host fixture over the test
// data folder, and declaration texts parsed directly, outside the host's
// declaration manager, so that lexer errors can be caught and read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/decl_record_stub.h"
#include "support/host_test.h"

// What parsing a declaration text gave.
template <typename T>
struct twParsed {
    std::unique_ptr<T> decl;
    bool ok = false;
    std::string error;  // the host error call's message, when the lexer raised one
};

class twDeclTest : public twHostTest {
protected:
    explicit twDeclTest(unsigned starts = twHostOnly)
        : twHostTest({SourcePath("tests/module/surfacetree/decls/data")}, starts) {}

    template <typename T>
    twParsed<T> Parse(const std::string& text) {
        twParsed<T> parsed;
        parsed.decl = std::make_unique<T>();
        parsed.decl->base = &record;
        try {
            parsed.ok = parsed.decl->Parse(text.c_str(), int(text.size()));
        } catch (const twRecordedError& error) {
            parsed.error = error.message;
        }
        return parsed;
    }

    twDeclRecordStub record;
};
