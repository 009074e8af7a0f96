// twhost run as a user runs it: exit status and messages.
#include <gtest/gtest.h>

#include <sstream>

#include "support/test_host.h"

namespace {

std::string TwhostCommand(const std::string& arguments) {
    return BinaryPath("twhost") + " --save " + BinaryPath("out-e2e") + " " + arguments;
}

struct HostCase {
    const char* arguments;
    int status;
    std::vector<const char*> output;
};

const HostCase hostCases[] = {
    {"tilewright -r 10000 foo",
     0,
     {"resolution = 8192\n", "Rendering from block ( 0, 0 ) to ( 2, 2 )\n",
      "WARNING: arTilewrightWorker::Run : Couldn't load Surface Tree file: 'maps/foo'"}},
    {"tilewright -r 8192 -rx 5 9 foo", 0, {"Rendering from block ( 1, 0 ) to ( 2, 2 )\n"}},
    {"tilewright -v", 0, {"verbose = true\n", "Rendering from block ( 0, 0 ) to ( 1, 1 )\n", "Usage: tilewright"}},
    // Resolutions above the largest are refused before anything is loaded or allocated.
    {"tilewright -r 40000000 -quitOnSuccess foo",
     1,
     {"WARNING: resolution 40000000 is above the largest supported, 16777216; nothing is compiled"}},
    {"tilewright -r 2147483647 -quitOnSuccess foo", 1, {"resolution 2147483647 is above the largest supported"}},
    {"tilewright -r 99999999999999999999 -quitOnSuccess foo",
     1,
     {"resolution 99999999999999999999 is above the largest supported"}},
    {"tilewright -bogus -quitOnSuccess foo", 1, {"WARNING: Unknown option \"bogus\"", "Usage: tilewright"}},
    // A map without a tree fails the compile, so no quit is asked for.
    {"tilewright -quitOnSuccess foo", 1, {"Couldn't load Surface Tree file: 'maps/foo'"}},
    {"tilewright 'Maps\\x.world'", 0, {"Couldn't load Surface Tree file: 'Maps/x'"}},
    {"'tilewright foo; nosuchcommand'", 1, {"ERROR: unknown command 'nosuchcommand'"}},
    {"--bogus-option tilewright foo", 2, {"--bogus-option"}},
    {"--game /nonexistent/folder tilewright foo", 2, {"'/nonexistent/folder' is not a folder"}},
    {"--game /etc/hostname tilewright foo", 2, {"'/etc/hostname' is not a folder"}},
    {"--set novalue tilewright foo", 2, {"NAME=VALUE"}},
    {"--set st_imageCacheSize=64 tilewright foo", 0, {"Image cache size: 64MB\n"}},
    {"--module /nonexistent/libnothing.so tilewright foo",
     1,
     {"ERROR: cannot load module '/nonexistent/libnothing.so'"}},
    {"--module libm.so.6 tilewright foo", 1, {"ERROR: module 'libm.so.6' has no GetToolAPI entry point"}},
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.arguments; }

class Twhost : public ::testing::TestWithParam<HostCase> {};

TEST_P(Twhost, ExitStatusAndMessages) {
    const HostCase& c = GetParam();
    twCommandResult result = RunCommand(TwhostCommand(c.arguments));
    EXPECT_EQ(c.status, result.status) << result.output;
    for (const char* text : c.output)
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, Twhost, ::testing::ValuesIn(hostCases));

TEST(TwhostBadEnvironment, NoGLContextIsAnError) {
    // With no EGL vendor to be found, no context can be had.
    twCommandResult result =
        RunCommand("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + TwhostCommand("tilewright foo"));
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(result.output.find("ERROR: no usable OpenGL context"), std::string::npos) << result.output;
}

TEST(TwhostConsole, CommandsFromStandardInputUntilQuit) {
    twCommandResult result =
        RunCommand("printf 'tilewright -v\\nquit\\ntilewright -r 8192 foo\\n' | " + TwhostCommand(""));
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(result.output.find("verbose = true"), std::string::npos);
    EXPECT_EQ(result.output.find("resolution = 8192"), std::string::npos) << "ran past quit";
}

TEST(ModuleExports, OnlyGetToolAPI) {
    twCommandResult result = RunCommand("nm -D --defined-only " + BinaryPath("libtilewright.so"));
    ASSERT_EQ(0, result.status) << result.output;
    std::istringstream lines(result.output);
    std::vector<std::string> symbols;
    for (std::string address, type, name; lines >> address >> type >> name;) symbols.push_back(name);
    EXPECT_EQ(std::vector<std::string>{"GetToolAPI"}, symbols);
}

}  // namespace
