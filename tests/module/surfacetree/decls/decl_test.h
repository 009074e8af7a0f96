#pragma once
// Helpers for the declaration tests: a host over the test data folder whose
// console, for the module, is a recording one; and parsing a declaration text
// directly, outside the host's declaration manager, so that lexer errors can be
// caught and read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/ve_lib.h"
#include "support/decl_record_stub.h"
#include "support/recording_console.h"
#include "support/test_host.h"
#include "tool/host_services.h"
#include "tool/ar_surface_tree_system.h"

// What parsing a declaration text gave.
template <typename T>
struct twParsed {
    std::unique_ptr<T> decl;
    bool ok = false;
    std::string error;  // the host error call's message, when the lexer raised one
};

class twDeclTest : public testing::Test {
protected:
    twDeclTest() : test({SourcePath("tests/module/surfacetree/decls/data")}) { Record(); }
    ~twDeclTest() override { hostConsole = &test.Host().console; }

    twHost& Host() { return test.Host(); }
    // Points the module's console and the foundation library's at the recording
    // console again, after the host services were bound anew.
    void Record() {
        hostConsole = &console;
        veLib::Init(veLib::sys, &console, veLib::cvarSystem, veLib::fileSystem);
    }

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

    // True when a warning holds the text.
    bool Warned(const std::string& text) const {
        for (const std::string& warning : console.warnings)
            if (warning.find(text) != std::string::npos) return true;
        return false;
    }

    twTestHost test;
    twRecordingConsole console;  // after test: it stands in for the host's console while it lives
    twDeclRecordStub record;
};

// A declaration test with the surface tree system started without renderer
// resources: the declaration types, folders and image source types are registered.
class twStartedDeclTest : public twDeclTest {
protected:
    twStartedDeclTest() { arSurfaceTreeSystem::Get().Startup(false); }
    ~twStartedDeclTest() override { arSurfaceTreeSystem::Get().Shutdown(); }
};
