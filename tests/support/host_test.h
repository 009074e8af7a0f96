#pragma once
// twHostTest: the fixture of tests that run the module's classes against the
// real host. In this order: a host over a fresh save folder (its game folders
// searched before base/), a twRecordingConsole standing in for the module's and
// the foundation library's console, and what the test asks to start: the GL
// context with the module's GL table, the surface tree system with or without
// its renderer resources. Everything is undone in reverse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_console.h"
#include "support/test_host.h"

// What a twHostTest starts beside the host and its console; combine with |.
enum twStarts : unsigned {
    twHostOnly = 0,
    // The GL context made current and the module's GL table filled, as the tool does.
    twGL = 1,
    // The surface tree system without renderer resources: declaration types and
    // folders, image source types.
    twDeclarations = 2,
    // The surface tree system with its renderer resources, on GL, the module's
    // console variables registered first.
    twRenderers = 4 | twGL,
};

class twHostTest : public testing::Test {
protected:
    explicit twHostTest(std::vector<std::string> gameFolders = {}, unsigned starts = twHostOnly);

    void SetUp() override;
    void TearDown() override;

    twHost& Host() { return test.Host(); }
    const std::string& SavePath() const { return test.SavePath(); }
    // Writes bytes to a file under the save folder, where the host looks first.
    void WriteFile(const std::string& relativeName, const std::string& bytes) const {
        test.WriteFile(relativeName, bytes);
    }
    // Sets one of the host's console variables.
    void SetVariable(const std::string& name, const std::string& value);
    // Shuts the surface tree system down and starts it again as SetUp did, to
    // take changed variables.
    void RestartSystem();
    bool Warned(const std::string& text) const { return console.Warned(text); }

    twTestHost test;
    twRecordingConsole console;

private:
    // Whether every start of `what` was asked for.
    bool Starts(unsigned what) const { return (starts & what) == what; }
    void StartSystem();
    void StopSystem();

    unsigned starts;
    bool systemStarted = false;
};
