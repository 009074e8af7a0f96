// What twhost reports about a compile besides its files: the progress on a
// terminal and in a log, and the manifest of what was read and written.
#include <gtest/gtest.h>

#include <sstream>

#include "support/files.h"
#include "support/test_host.h"

namespace {

// The small example map at resolution 8192, blocks ( 0, 0 ) and ( 0, 1 ).
class CompileReport : public ::testing::Test {
protected:
    std::string Twhost(const std::string& hostOptions, const std::string& compileOptions = "-r 8192 -rx 0 1",
                       const std::string& map = "maps/small") const {
        return BinaryPath("twhost") + " --save " + save.Path() + " --game " + SourcePath("examples/small") + " " +
               hostOptions + " tilewright " + compileOptions + " " + map;
    }
    // The lines of text that start with prefix.
    static std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    twCommandResult CheckManifest(const std::string& manifest) const {
        return RunCommand("python3 " + SourcePath("tests/e2e/check_manifest.py") + " " + manifest + " " +
                          SourcePath("docs/manifest.schema.json") + " " + save.Path() + " " +
                          SourcePath("examples/small") + " " + SourcePath("base"));
    }

    twTempFolder save{"twhost-report"};
};

TEST_F(CompileReport, ALogHasOneShortLinePerBlockWithItsTime) {
    twCommandResult result = RunCommand(Twhost(""));
    ASSERT_EQ(0, result.status) << result.output;
    std::vector<std::string> blocks = LinesStartingWith(result.output, "Block ");
    ASSERT_EQ(2u, blocks.size()) << result.output;
    EXPECT_EQ(0u, blocks[0].find("Block 1 / 2 ( 0, 0 ) written in ")) << blocks[0];
    EXPECT_NE(blocks[0].find(" seconds, 50% done, about "), std::string::npos) << blocks[0];
    EXPECT_EQ(0u, blocks[1].find("Block 2 / 2 ( 0, 1 ) written in ")) << blocks[1];
    EXPECT_NE(blocks[1].find(" seconds, 100% done"), std::string::npos) << blocks[1];
    EXPECT_EQ(result.output.find("Rendering Surface Tree: Area"), std::string::npos) << result.output;
    for (const std::string& line : LinesStartingWith(result.output, "")) EXPECT_LT(line.size(), 200u) << line;
}

TEST_F(CompileReport, VerboseKeepsTheAreaLinesInsteadOfTheBlockLines) {
    twCommandResult result = RunCommand(Twhost("--verbose"));
    ASSERT_EQ(0, result.status) << result.output;
    EXPECT_NE(result.output.find("\rRendering Surface Tree: Area ( 7, 7 )\n--- Done in "), std::string::npos)
        << result.output;
    EXPECT_TRUE(LinesStartingWith(result.output, "Block ").empty()) << result.output;
}

TEST_F(CompileReport, ATerminalShowsOneStatusLineUpdatedInPlace) {
    std::string log = save.Path() + "/run.log";
    twCommandResult result = RunCommand("script -qec '" + Twhost("--log " + log) + "' /dev/null");
    ASSERT_EQ(0, result.status) << result.output;
    // Each update clears the line and writes the status again, without a newline.
    for (const char* status : {"\r\033[KBlock 1 / 2 ( 0, 0 )  area 1 / 64  1%", "\r\033[KBlock 2 / 2 ( 0, 1 )  area 63 / 64  99%  about 0:00 left",
                               "\r\033[KBlock 2 / 2 ( 0, 1 )  area 64 / 64  100%"})
        EXPECT_NE(result.output.find(status), std::string::npos) << status << "\n" << result.output;
    EXPECT_EQ(result.output.find("written in"), std::string::npos) << "the log form on a terminal";
    // The log keeps the log form, and none of the terminal's control sequences.
    std::string logText = ReadText(log);
    EXPECT_EQ(2u, LinesStartingWith(logText, "Block ").size()) << logText;
    EXPECT_EQ(logText.find('\033'), std::string::npos) << logText;
}

TEST_F(CompileReport, QuietPrintsOnlyTheSummary) {
    twCommandResult result = RunCommand(Twhost("--quiet"));
    ASSERT_EQ(0, result.status) << result.output;
    EXPECT_EQ("--- 0 warnings while running tilewright ---\n", result.output);
}

TEST_F(CompileReport, TheManifestOfACompileMatchesItsFilesAndInputs) {
    std::string manifest = save.Path() + "/compile.json";
    twCommandResult result = RunCommand(Twhost("--manifest " + manifest, "-r 8192 -rx 0 1 -stm -dtm"));
    ASSERT_EQ(0, result.status) << result.output;
    twCommandResult check = CheckManifest(manifest);
    EXPECT_EQ(0, check.status) << check.output;
    std::string text = ReadText(manifest);
    for (const char* part :
         {"\"status\": \"succeeded\"", "\"map\": \"maps/small\"", "\"resolution\": 8192",
          "\"blockRange\": {\"x\": [0, 1], \"y\": [0, 2]}", "{\"x\": 0, \"y\": 1, \"status\": \"written\"",
          "{\"name\": \"maps/small_local_0_1.tga\", \"size\": 50331666,", "\"files\": [{\"name\": \"broadmaps/small_lit_detailmask.tga\", \"size\": 4194322,",
          // The small map has no typed layer.
          "\"warnings\": [{\"text\": \"No surface types found.\", \"count\": 1}]",
          "{\"name\": \"maps/small.sft\", \"sha256\": ", "{\"name\": \"models/terrain/small.obj\", \"sha256\": ",
          "{\"name\": \"tilewright/blends/blend.blend\", \"sha256\": "})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Written through a temporary name, which is gone.
    for (const std::string& name : FilesUnder(save.Path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(CompileReport, AFailedCompileStillWritesItsManifest) {
    struct FailedCase {
        const char* options;
        const char* map;
        const char* failure;
    };
    const FailedCase cases[] = {
        {"-rx 5 9", "maps/small", "\"failure\": \"-rx 5 9 lies outside the map"},
        {"-r 8192", "maps/none", "\"failure\": \"the compile of 'maps/none' failed\""},
    };
    std::string manifest = save.Path() + "/failed.json";
    for (const FailedCase& c : cases) {
        twCommandResult result = RunCommand(Twhost("--manifest " + manifest, c.options, c.map));
        EXPECT_EQ(1, result.status) << result.output;
        twCommandResult check = CheckManifest(manifest);
        EXPECT_EQ(0, check.status) << c.options << "\n" << check.output;
        std::string text = ReadText(manifest);
        EXPECT_NE(text.find("\"status\": \"failed\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.failure), std::string::npos) << c.failure << "\n" << text;
    }
}

}  // namespace
