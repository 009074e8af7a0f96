// docs/first-map.md: every twhost command it shows runs as shown and writes
// the files it says.
#include <gtest/gtest.h>

#include <sstream>

#include "support/files.h"
#include "support/test_host.h"

namespace {

// The indented command lines of a Markdown text that start with the program.
std::vector<std::string> CommandLines(const std::string& markdown, const std::string& program) {
    std::vector<std::string> commands;
    std::istringstream lines(markdown);
    const std::string indent = "    ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(indent + program + " ", 0) == 0) commands.push_back(line.substr(indent.size()));
    return commands;
}

TEST(FirstMapTutorial, EveryCommandRunsAndWritesTheFilesNamed) {
    std::string tutorial = ReadText(SourcePath("docs/first-map.md"));
    std::vector<std::string> commands = CommandLines(tutorial, "build/twhost");
    ASSERT_EQ(2u, commands.size()) << "the check and the compile";
    twTempFolder save("twfirstmap");
    for (const std::string& command : commands) {
        // The outputs go to a folder of the test's own instead of out/.
        std::string run =
            BinaryPath("twhost") + " --save " + save.Path() + command.substr(std::string("build/twhost").size());
        twCommandResult result = RunCommand("cd " + SourcePath("") + " && " + run);
        EXPECT_EQ(0, result.status) << command << "\n" << result.output;
    }
    for (const char* written : {"maps/first_d_0_0.tga", "maps/first_local_0_0.tga", "maps/first.stm"}) {
        EXPECT_NE(tutorial.find(written), std::string::npos) << written;
        EXPECT_FALSE(ReadBytes(save.Path() + "/" + written).empty()) << written;
    }
}

}  // namespace
